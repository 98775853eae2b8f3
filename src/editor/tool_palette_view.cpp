#include "editor/tool_palette_view.h"

#include "widgets/editor_action_style.h"
#include "widgets/palette_icon.h"
#include "editor/screenshot_editor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

QToolButton* iconButton(const QString& symbol, const QString& help, const QString& objectName, QWidget* parent)
{
    return ToolPaletteView::symbolButton(symbol, help, objectName, PaletteIcon::size, parent);
}

QString toolHelp(MarkupTool tool)
{
    return tool == MarkupTool::redact ? QStringLiteral("Solid redaction") : tool.title();
}

} // namespace

QToolButton* ToolPaletteView::symbolButton(const QString& symbol, const QString& help, const QString& objectName,
                                           int iconSize, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(PaletteIcon::icon(symbol));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

ToolPaletteView::ToolPaletteView(ScreenshotEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor), plainStyle_(new EditorActionStyle(false)), onStyle_(new EditorActionStyle(true))
{
    setObjectName(QStringLiteral("toolPalette"));
    plainStyle_->setParent(this);
    onStyle_->setParent(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(7);

    select_ = iconButton(QStringLiteral("cursorarrow"), QStringLiteral("Select and move annotations"),
                         QStringLiteral("select"), this);
    connect(select_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::enterSelectMode);
    row->addWidget(select_);
    for (const MarkupTool tool : MarkupTool::allCases()) {
        auto* button = iconButton(tool.symbolName(), toolHelp(tool), QStringLiteral("tool.") + tool.rawValue(), this);
        connect(button, &QAbstractButton::clicked, &editor_, [this, tool] { editor_.selectTool(tool); });
        tools_.insert(tool, button);
        row->addWidget(button);
    }

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(24);
    row->addWidget(divider);

    crop_ = iconButton(QStringLiteral("crop"), QStringLiteral("Crop image"), QStringLiteral("crop"), this);
    connect(crop_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::toggleCrop);
    row->addWidget(crop_);
    applyCrop_ = new QPushButton(QStringLiteral("Apply crop"), this);
    applyCrop_->setObjectName(QStringLiteral("applyCrop"));
    // Shortcuts of hidden buttons do not fire, so Return and Escape count only in crop mode.
    applyCrop_->setShortcut(QKeySequence(Qt::Key_Return));
    connect(applyCrop_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::applyCrop);
    row->addWidget(applyCrop_);
    cancelCrop_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelCrop_->setObjectName(QStringLiteral("cancelCrop"));
    cancelCrop_->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancelCrop_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::cancelCrop);
    row->addWidget(cancelCrop_);
    resetCrop_ = new QPushButton(QStringLiteral("Reset crop"), this);
    resetCrop_->setObjectName(QStringLiteral("resetCrop"));
    connect(resetCrop_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::resetCrop);
    row->addWidget(resetCrop_);
    row->addStretch(1);

    recognize_ = iconButton(QStringLiteral("sparkles"), QStringLiteral("Copy text, translate and use Local AI"),
                            QStringLiteral("recognizeText"), this);
    // "&&": a lone ampersand would mark a mnemonic.
    recognize_->setText(QStringLiteral("Text && AI"));
    static_cast<QToolButton*>(recognize_)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(recognize_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::recognizeText);
    row->addWidget(recognize_);
    redactions_ = iconButton(QStringLiteral("eye.slash"), QStringLiteral("Suggest redactions"),
                             QStringLiteral("suggestRedactions"), this);
    connect(redactions_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::suggestRedactions);
    row->addWidget(redactions_);
    spinner_ = new QProgressBar(this);
    spinner_->setObjectName(QStringLiteral("analysisProgress"));
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(48, 8);
    row->addWidget(spinner_);
    delete_ = iconButton(QStringLiteral("trash"), QStringLiteral("Delete selected annotation"),
                         QStringLiteral("deleteSelected"), this);
    connect(delete_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::deleteSelected);
    row->addWidget(delete_);

    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setStyle(plainStyle_);
    connect(&editor_, &ScreenshotEditor::changed, this, &ToolPaletteView::refresh);
    refresh();
}

void ToolPaletteView::highlight(QAbstractButton* button, bool on)
{
    EditorActionStyle* wanted = on ? onStyle_ : plainStyle_;
    if (button->style() != wanted)
        button->setStyle(wanted);
}

void ToolPaletteView::refresh()
{
    const bool cropping = editor_.cropping();
    const bool selecting = editor_.selecting();
    highlight(select_, selecting);
    for (auto it = tools_.cbegin(); it != tools_.cend(); ++it)
        highlight(it.value(), it.key() == editor_.tool() && !selecting && !cropping);
    highlight(crop_, cropping);
    applyCrop_->setVisible(cropping);
    cancelCrop_->setVisible(cropping);
    resetCrop_->setVisible(editor_.project().crop.has_value());
    const bool busy = editor_.recognizingText();
    recognize_->setEnabled(!busy);
    redactions_->setEnabled(!busy);
    spinner_->setVisible(busy);
    delete_->setVisible(editor_.selectedMarkup().has_value());
}
