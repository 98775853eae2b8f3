#include "app/detail_route.h"

QString pageWidget(const QString& page)
{
    if (page == u"capture" || page == u"guides")
        return page;
    return QStringLiteral("library");
}

DetailRoute detailRoute(bool editingClipboardPreview, bool hasClipboardPreview, const QUuid& selection,
                        const QList<CaptureProject>& projects, const QString& page)
{
    if (editingClipboardPreview && hasClipboardPreview)
        return DetailRoute{DetailRoute::Kind::clipboardEditor, std::nullopt, {}};
    if (!selection.isNull()) {
        for (const CaptureProject& project : projects) {
            if (project.id == selection)
                return DetailRoute{project.isVideo() ? DetailRoute::Kind::videoEditor
                                                     : DetailRoute::Kind::screenshotEditor,
                                   project,
                                   {}};
        }
    }
    return DetailRoute{DetailRoute::Kind::page, std::nullopt, pageWidget(page)};
}
