#include "editor/branding_controls_view.h"

#include "model/kelv_error.h"
#include "model/text_characters.h"
#include "rendering/branding_renderer.h"
#include "widgets/color_hex.h"
#include "widgets/editor_action_style.h"
#include "widgets/percent_label.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/slider_value.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

struct NamedColor {
    const char* title;
    const char* hex;
};
constexpr NamedColor textColors[] = {{"White", "FFFFFF"}, {"Black", "20242D"}, {"Coral", "FF654F"}};

QIcon swatch(const QString& hex)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(colorFromHex(hex));
    return QIcon(pixmap);
}

QFont scaled(const QWidget* widget, double factor, bool bold = false)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// Small wrapped text in the secondary colour.
QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(scaled(parent, 0.9));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QHBoxLayout* plainRow(QWidget* parent)
{
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// A titled pop-up menu on a line of its own, added to `column`.
QComboBox* picker(const QString& title, const char* objectName, QWidget* parent, QVBoxLayout* column)
{
    auto* line = new QWidget(parent);
    auto* row = plainRow(line);
    row->addWidget(new QLabel(title, line));
    auto* menu = new QComboBox(line);
    menu->setObjectName(QString::fromLatin1(objectName));
    menu->setAccessibleName(title);
    row->addWidget(menu, 1);
    column->addWidget(line);
    return menu;
}

std::optional<QString> askForLogo(QWidget* parent)
{
    // The pictures folder rather than wherever the program was started from.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString start = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("Choose logo"), start,
                                                      QStringLiteral("PNG or JPEG image (*.png *.jpg *.jpeg)"));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

} // namespace

QStringList ScreenshotBrandingControls::positions()
{
    return {QStringLiteral("Top left"),    QStringLiteral("Top center"),    QStringLiteral("Top right"),
            QStringLiteral("Middle left"), QStringLiteral("Center"),        QStringLiteral("Middle right"),
            QStringLiteral("Bottom left"), QStringLiteral("Bottom center"), QStringLiteral("Bottom right")};
}

ScreenshotBrandingControls::ScreenshotBrandingControls(BrandingBinding value,
                                                       std::function<void(const QString&)> onError, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), onError_(std::move(onError)), chooseFile_(askForLogo),
      plainStyle_(new EditorActionStyle(false)), chosenStyle_(new EditorActionStyle(true))
{
    setObjectName(QStringLiteral("brandingControls"));
    plainStyle_->setParent(this);
    chosenStyle_->setParent(this);
    setFixedWidth(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* title = new QLabel(QStringLiteral("Your branding"), this);
    title->setFont(scaled(this, 1.1, true));
    column->addWidget(title);

    enabled_ = new QCheckBox(QStringLiteral("Show branding on this screenshot"), this);
    enabled_->setObjectName(QStringLiteral("brandingEnabled"));
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { write([&](CaptureBranding& b) { b.enabled = on; }); });
    column->addWidget(enabled_);

    details_ = new QWidget(this);
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(14);
    column->addWidget(details_);

    auto* content = new QWidget(details_);
    auto* contentRow = plainRow(content);
    contentRow->addWidget(new QLabel(QStringLiteral("Content"), content));
    contentRow->addStretch(1);
    auto modeButton = [&](const QString& text, const char* objectName, bool logo) {
        auto* button = new QPushButton(text, content);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setAccessibleDescription(QStringLiteral("Content"));
        connect(button, &QAbstractButton::clicked, this,
                [this, logo] { write([&](CaptureBranding& b) { b.usesLogo = logo; }); });
        contentRow->addWidget(button);
        return button;
    };
    textMode_ = modeButton(QStringLiteral("Text"), "contentText", false);
    logoMode_ = modeButton(QStringLiteral("Logo"), "contentLogo", true);
    details->addWidget(content);

    logoGroup_ = new QWidget(details_);
    auto* logoColumn = new QVBoxLayout(logoGroup_);
    logoColumn->setContentsMargins(0, 0, 0, 0);
    logoColumn->setSpacing(8);
    auto* logoButtons = new QWidget(logoGroup_);
    auto* logoRow = plainRow(logoButtons);
    chooseLogo_ = new QPushButton(logoButtons);
    chooseLogo_->setObjectName(QStringLiteral("chooseLogo"));
    connect(chooseLogo_, &QAbstractButton::clicked, this, &ScreenshotBrandingControls::chooseLogo);
    logoRow->addWidget(chooseLogo_);
    removeLogo_ = new QPushButton(QStringLiteral("Remove logo"), logoButtons);
    removeLogo_->setObjectName(QStringLiteral("removeLogo"));
    connect(removeLogo_, &QAbstractButton::clicked, this,
            [this] { write([](CaptureBranding& b) { b.logoPNG.reset(); }); });
    logoRow->addWidget(removeLogo_);
    logoRow->addStretch(1);
    logoColumn->addWidget(logoButtons);
    logoNote_ = note(QString(), logoGroup_);
    logoNote_->setObjectName(QStringLiteral("logoNote"));
    logoColumn->addWidget(logoNote_);
    details->addWidget(logoGroup_);

    textGroup_ = new QWidget(details_);
    auto* textColumn = new QVBoxLayout(textGroup_);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(14);
    name_ = new QLineEdit(textGroup_);
    name_->setObjectName(QStringLiteral("brandName"));
    name_->setPlaceholderText(QStringLiteral("Brand name"));
    name_->setAccessibleName(QStringLiteral("Brand name"));
    connect(name_, &QLineEdit::textEdited, this, &ScreenshotBrandingControls::editName);
    textColumn->addWidget(name_);
    color_ = picker(QStringLiteral("Color"), "brandColor", textGroup_, textColumn);
    for (const NamedColor& c : textColors)
        color_->addItem(swatch(QString::fromLatin1(c.hex)), QString::fromLatin1(c.title), QString::fromLatin1(c.hex));
    connect(color_, &QComboBox::activated, this, [this](int index) {
        const QString hex = color_->itemData(index).toString();
        write([&](CaptureBranding& b) { b.color = hex; });
    });
    details->addWidget(textGroup_);

    position_ = picker(QStringLiteral("Position"), "brandPosition", details_, details);
    position_->addItems(positions());
    connect(position_, &QComboBox::activated, this,
            [this](int index) { write([&](CaptureBranding& b) { b.position = index; }); });

    addSliderRow(details_, QStringLiteral("Size"), "brandSize", &CaptureBranding::width, 0.05, 0.8);
    addSliderRow(details_, QStringLiteral("Opacity"), "brandOpacity", &CaptureBranding::opacity, 0, 1);
    addSliderRow(details_, QStringLiteral("Margin"), "brandMargin", &CaptureBranding::margin, 0, 0.2);

    column->addWidget(note(QStringLiteral("Applied to Copy, PNG and JPEG after the final crop. Use Save as to keep "
                                          "the original image. Screenshot branding only; video branding is not "
                                          "available yet."),
                           this));

    auto* reset = new QPushButton(QStringLiteral("Reset branding"), this);
    reset->setObjectName(QStringLiteral("resetBranding"));
    connect(reset, &QAbstractButton::clicked, this, [this] {
        value_.set(CaptureBranding());
        refresh();
    });
    auto* resetRow = new QHBoxLayout;
    resetRow->addWidget(reset);
    resetRow->addStretch(1);
    column->addLayout(resetRow);

    refresh();
}

void ScreenshotBrandingControls::addSliderRow(QWidget* parent, const QString& title, const char* objectName,
                                              double CaptureBranding::*field, double low, double high)
{
    auto* line = new QWidget(parent);
    auto* row = plainRow(line);
    auto* name = new QLabel(title, line);
    name->setFixedWidth(55);
    row->addWidget(name);
    QSlider* slider = scaledSlider(QString::fromLatin1(objectName), title, low, high, sliderScale, line);
    connect(slider, &QSlider::valueChanged, this, [this, field](int step) {
        const double fraction = SliderValue::value(step, sliderScale);
        write([&](CaptureBranding& b) { b.*field = fraction; });
    });
    row->addWidget(slider, 1);
    auto* value = new QLabel(line);
    value->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Value"));
    value->setFixedWidth(42);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits = value->font();
    digits.setFamily(QStringLiteral("DejaVu Sans Mono"));
    digits.setStyleHint(QFont::Monospace);
    value->setFont(digits);
    row->addWidget(value);
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(line);
    sliders_.append({field, slider, value});
}

void ScreenshotBrandingControls::write(const std::function<void(CaptureBranding&)>& change)
{
    CaptureBranding record = value_.get();
    change(record);
    value_.set(record);
    refresh();
}

void ScreenshotBrandingControls::editName(const QString& typed)
{
    const QString kept = TextCharacters::leading(typed, brandNameCharacters);
    if (kept != typed) {
        // The characters beyond the limit never show.
        const int cursor = std::min(name_->cursorPosition(), int(kept.size()));
        const QSignalBlocker quiet(name_);
        name_->setText(kept);
        name_->setCursorPosition(cursor);
    }
    write([&](CaptureBranding& b) { b.text = kept; });
}

void ScreenshotBrandingControls::chooseLogo()
{
    // The file panel is a window of these controls, so a popover around them stays open.
    const QPointer<ScreenshotBrandingControls> alive(this);
    const std::optional<QString> file = chooseFile_(this);
    if (alive && file && !file->isEmpty())
        importLogo(*file);
}

void ScreenshotBrandingControls::importLogo(const QString& file)
{
    QByteArray png;
    try {
        png = BrandingRenderer::importLogo(file);
    } catch (const KelvError& error) {
        onError_(error.message());
        return;
    }
    write([&](CaptureBranding& b) { b.logoPNG = png; });
}

void ScreenshotBrandingControls::refresh()
{
    const CaptureBranding b = value_.get();
    if (enabled_->isChecked() != b.enabled) {
        const QSignalBlocker quiet(enabled_);
        enabled_->setChecked(b.enabled);
    }
    details_->setEnabled(b.enabled);

    for (QPushButton* mode : {textMode_, logoMode_}) {
        EditorActionStyle* wanted = (mode == logoMode_) == b.usesLogo ? chosenStyle_ : plainStyle_;
        if (mode->style() != wanted)
            mode->setStyle(wanted);
    }
    logoGroup_->setVisible(b.usesLogo);
    textGroup_->setVisible(!b.usesLogo);
    chooseLogo_->setText(b.logoPNG ? QStringLiteral("Replace logo…") : QStringLiteral("Choose logo…"));
    removeLogo_->setVisible(b.logoPNG.has_value());
    logoNote_->setText(b.logoPNG ? QStringLiteral("Logo copied into this project. Original file can be moved safely.")
                                 : QStringLiteral("Choose a PNG or JPEG. Transparent PNG works well."));

    if (name_->text() != b.text) {
        const QSignalBlocker quiet(name_);
        name_->setText(b.text);
    }
    int colorIndex = -1;
    for (int i = 0; i < color_->count(); ++i) {
        if (color_->itemData(i).toString().compare(b.color, Qt::CaseInsensitive) == 0)
            colorIndex = i;
    }
    // A colour or place that no entry names (from a damaged file) shows as no choice.
    color_->setCurrentIndex(colorIndex);
    position_->setCurrentIndex(b.position >= 0 && b.position < position_->count() ? int(b.position) : -1);

    for (const SliderRow& row : sliders_) {
        const double stored = b.*row.field;
        // Out of range, the slider rests at the nearer end (the slider holds it there).
        if (!row.slider->isSliderDown()) {
            const QSignalBlocker quiet(row.slider);
            row.slider->setValue(SliderValue::position(stored, sliderScale));
        }
        row.value->setText(percentLabel(stored));
    }
}
