#include "app/content_state.h"

#include "app/app_model.h"
#include "guides/step_guide_recorder.h"
#include "library/library.h"

ContentState::ContentState(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    connect(&model, &AppModel::selectionChanged, this, &ContentState::pageChanged);
    // The guide linked to a recording was opened: show it on the guides page.
    connect(&model, &AppModel::showStepGuideChanged, this, [this] {
        if (!model_.showStepGuide())
            return;
        model_.setEditingClipboardPreview(false);
        model_.setSelection({});
        setPage(QStringLiteral("guides"));
        if (guides_)
            guides_->setShowingEditor(true);
        model_.setShowStepGuide(false);
    });
    // Leaving a fresh screenshot's editor comes back to the capture page.
    connect(&model, &AppModel::clipboardPreviewIDChanged, this, [this] { setPage(QStringLiteral("capture")); });
}

void ContentState::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    emit searchChanged();
}

void ContentState::setPage(const QString& page)
{
    if (page == page_)
        return;
    page_ = page;
    emit pageChanged();
}

void ContentState::selectPage(const QString& key)
{
    model_.setEditingClipboardPreview(false);
    if (key == u"guides" && guides_)
        guides_->showOrganizer();
    setPage(key);
    model_.setSelection({});
}

QString ContentState::highlightedPage() const
{
    return model_.selection().isNull() ? page_ : QString();
}
