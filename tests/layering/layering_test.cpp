// The layering rules of the source tree, read from the #include lines of src/:
//  - src/model includes only model/ files, the standard library and Qt Core;
//  - only src/platform includes X11, FFmpeg, Tesseract, AT-SPI or pocketsphinx headers;
//  - only views include Qt Widgets. A view is a file whose name ends in _view, _window,
//    _sheet, _panel, _dialog, _overlay, _canvas or _menu (a plural s allowed), or one of
//    the few files listed in `widgetFiles` that build widgets under another name; every file
//    of src/widgets is one;
//  - src/widgets includes nothing of the other folders but model/;
//  - src/rendering includes nothing of the other folders but model/,
//    platform/foreign_picture.h (a logo is decoded as every picture from elsewhere is) and
//    platform/parallel_map.h (the banded PNG encoder compresses its bands side by side), and
//    the library, the guides and video/ draw with it, never with the screenshot editor;
//  - the folders include each other without a circle;
//  - each library of src/ links exactly the libraries whose headers its files include.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Include {
    QString name;
    bool angled = false;
};

QList<Include> includesOf(const QString& text)
{
    static const QRegularExpression line(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                         QRegularExpression::MultilineOption);
    QList<Include> result;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result.append({m.captured(2), m.captured(1) == QLatin1String("<")});
    }
    return result;
}

bool isQtHeaderIn(const QString& folder, const QString& name)
{
    const QString module = QFileInfo(folder).fileName(); // "QtCore"
    if (name.startsWith(module + u'/'))
        return true;
    return name.startsWith(u'Q') && QFileInfo::exists(QDir(folder).filePath(name));
}

// A standard header: lower-case, no extension (<optional>, <cstdint>).
bool isStandardHeader(const QString& name)
{
    static const QRegularExpression standard(QStringLiteral("^[a-z_]+$"));
    return standard.match(name).hasMatch();
}

bool isSystemCaptureHeader(const QString& name)
{
    static const QRegularExpression system(QStringLiteral(
        "^(X11/|xcb/|libav(codec|format|util|device|filter)/|libsw(scale|resample)/|libpostproc/|tesseract/|leptonica/|atspi/|pulse/|"
        "pocketsphinx(/|\\.h$)|sphinxbase/)"));
    return system.match(name).hasMatch();
}

const QStringList widgetFiles = {
    "app/kelvoran_app",           // the composition root
    "app/tray_item",              // the tray icon and its menu
    "capture/demo_badge",         // a floating label window
    "guides/guide_marker_style_row",  // the guide editor's controls
    "guides/guide_step_card",
    "guides/guide_step_card_list",
    "guides/guide_step_picture",
    "ui/app_commands",            // the main window's menu bar
    "ui/main_window_tint",        // the main window's palette
    "video-editor/video_surface", // the preview's picture
};

bool isView(const QString& relativePath)
{
    if (relativePath.startsWith(QLatin1String("widgets/")))
        return true;
    static const QRegularExpression suffix(
        QStringLiteral("_(view|window|sheet|panel|dialog|overlay|canvas|menu)s?\\.(h|cpp)$"));
    if (suffix.match(relativePath).hasMatch())
        return true;
    const QString base = relativePath.left(relativePath.lastIndexOf(u'.'));
    return widgetFiles.contains(base);
}

// What a file may not include, as sentences; empty when it keeps every rule.
QStringList breaches(const QString& relativePath, const QString& text, const QString& qtCore, const QString& qtWidgets)
{
    QStringList found;
    const bool model = relativePath.startsWith(QLatin1String("model/"));
    const bool platform = relativePath.startsWith(QLatin1String("platform/"));
    const bool view = isView(relativePath);
    const bool widgets = relativePath.startsWith(QLatin1String("widgets/"));
    const bool rendering = relativePath.startsWith(QLatin1String("rendering/"));
    const bool withoutEditor = relativePath.startsWith(QLatin1String("library/")) ||
                               relativePath.startsWith(QLatin1String("guides/")) ||
                               relativePath.startsWith(QLatin1String("video/"));
    for (const Include& include : includesOf(text)) {
        const QString& name = include.name;
        if (model) {
            const bool allowed = include.angled ? isStandardHeader(name) || isQtHeaderIn(qtCore, name)
                                                : name.startsWith(QLatin1String("model/"));
            if (!allowed)
                found << relativePath + " includes " + name + ", beyond model/, the standard library and Qt Core";
        }
        if (!platform && include.angled && isSystemCaptureHeader(name))
            found << relativePath + " includes " + name + " outside src/platform";
        if (!view && include.angled && isQtHeaderIn(qtWidgets, name))
            found << relativePath + " includes the Qt Widgets header " + name + " but is no view";
        if (widgets && !include.angled && !name.startsWith(QLatin1String("model/")) &&
            !name.startsWith(QLatin1String("widgets/")))
            found << relativePath + " includes " + name + ", beyond widgets/ and model/";
        if (rendering && !include.angled && !name.startsWith(QLatin1String("model/")) &&
            !name.startsWith(QLatin1String("rendering/")) && name != QLatin1String("platform/foreign_picture.h") &&
            name != QLatin1String("platform/parallel_map.h"))
            found << relativePath + " includes " + name +
                         ", beyond rendering/, model/, platform/foreign_picture.h and platform/parallel_map.h";
        if (withoutEditor && !include.angled && name.startsWith(QLatin1String("editor/")))
            found << relativePath + " includes the screenshot editor's " + name;
    }
    return found;
}

// The folder a path of src/ lies in ("editor" for "editor/markup_canvas.h"); empty at the top.
QString folderOf(const QString& relativePath)
{
    const qsizetype slash = relativePath.indexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

using FolderGraph = QMap<QString, QSet<QString>>;

// Adds the folder-to-folder edges of one file's quoted includes.
void addIncludes(FolderGraph& graph, const QString& relativePath, const QString& text)
{
    const QString from = folderOf(relativePath);
    if (from.isEmpty())
        return;
    graph[from];
    for (const Include& include : includesOf(text)) {
        const QString to = folderOf(include.name);
        if (!include.angled && !to.isEmpty() && to != from)
            graph[from].insert(to);
    }
}

// Each circle of the graph as its folders in include order ("editor → recognition → editor"),
// found once from the smallest folder name in it.
QStringList circles(const FolderGraph& graph)
{
    QStringList found;
    QSet<QString> reported;
    for (auto start = graph.cbegin(); start != graph.cend(); ++start) {
        QStringList path{start.key()};
        std::function<void(const QString&)> walk = [&](const QString& folder) {
            for (const QString& next : graph.value(folder)) {
                if (next == start.key()) {
                    const QString circle = (path + QStringList{next}).join(QStringLiteral(" → "));
                    QStringList members = path;
                    members.sort();
                    if (members.first() == start.key() && !reported.contains(circle)) {
                        reported.insert(circle);
                        found << circle;
                    }
                } else if (!path.contains(next) && next > start.key()) {
                    path << next;
                    walk(next);
                    path.removeLast();
                }
            }
        };
        walk(start.key());
    }
    return found;
}

// One library of src/ as CMake builds it: its name, the targets it links, its files.
struct SourceLibrary {
    QString name;
    QSet<QString> links;
    QStringList files;
};

// The table CMake writes at configure time: name, links and files, tab-separated, lists
// separated by semicolons.
QList<SourceLibrary> readSourceLibraries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<SourceLibrary> libraries;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3)
            continue;
        const QStringList links = fields[1].split(u';', Qt::SkipEmptyParts);
        libraries.append({fields[0], QSet<QString>(links.begin(), links.end()), fields[2].split(u';', Qt::SkipEmptyParts)});
    }
    return libraries;
}

// Each difference between what a library links and the libraries whose headers its files
// include, as sentences; empty when every link line names exactly those. Includes are
// resolved as the compiler does: beside the including file (quoted only), then in src/.
QStringList linkDifferences(const QList<SourceLibrary>& libraries, const QDir& src)
{
    QHash<QString, QString> owners;
    QSet<QString> names;
    for (const SourceLibrary& library : libraries) {
        names.insert(library.name);
        for (const QString& file : library.files)
            owners.insert(QFileInfo(file).canonicalFilePath(), library.name);
    }
    QStringList found;
    for (const SourceLibrary& library : libraries) {
        QMap<QString, QString> included; // library → the first of its headers seen
        for (const QString& path : library.files) {
            if (!path.endsWith(QLatin1String(".h")) && !path.endsWith(QLatin1String(".cpp")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                found << library.name + " lists " + path + ", which cannot be read";
                continue;
            }
            for (const Include& include : includesOf(QString::fromUtf8(file.readAll()))) {
                QString target;
                if (!include.angled)
                    target = QFileInfo(QFileInfo(path).dir().filePath(include.name)).canonicalFilePath();
                if (target.isEmpty())
                    target = QFileInfo(src.filePath(include.name)).canonicalFilePath();
                const QString owner = owners.value(target);
                if (!owner.isEmpty() && owner != library.name && !included.contains(owner))
                    included.insert(owner, src.relativeFilePath(path) + " includes " + include.name);
            }
        }
        for (auto it = included.cbegin(); it != included.cend(); ++it) {
            if (!library.links.contains(it.key()))
                found << library.name + " does not link " + it.key() + ", yet " + it.value();
        }
        QStringList links = library.links.values();
        links.sort();
        for (const QString& link : links) {
            if (names.contains(link) && !included.contains(link))
                found << library.name + " links " + link + " but includes none of its headers";
        }
    }
    return found;
}

TEST(Layering, TheRulesCatchEachKindOfBreach)
{
    const QString core = QStringLiteral(KELVORAN_QT_CORE_HEADERS);
    const QString widgets = QStringLiteral(KELVORAN_QT_WIDGETS_HEADERS);
    struct Case {
        const char* path;
        const char* text;
        int breaches;
    };
    const Case cases[] = {
        {"model/markup.h", "#include \"model/markup_style.h\"\n#include <QString>\n#include <optional>\n", 0},
        {"model/markup.h", "#include <QImage>\n", 1},
        {"model/markup.h", "#include \"platform/task.h\"\n", 1},
        {"model/markup.h", "  #  include <zlib.h>\n", 1},
        {"capture/capture_service.cpp", "#include <X11/Xlib.h>\n", 1},
        {"app/screenshot_flow.cpp", "#include <libavcodec/avcodec.h>\n#include <QWidget>\n", 2},
        {"library/ocr.cpp", "#include <tesseract/baseapi.h>\n", 1},
        {"guides/guide_input_monitor.cpp", "#include <atspi/atspi.h>\n", 1},
        {"platform/atspi/atspi_accessibility_tree.cpp", "#include <atspi/atspi.h>\n", 0},
        {"video/caption_transcriber.cpp", "#include <pocketsphinx.h>\n#include <sphinxbase/err.h>\n", 2},
        {"platform/pocketsphinx/pocketsphinx_recognizer.cpp", "#include <pocketsphinx.h>\n#include <sphinxbase/err.h>\n", 0},
        {"platform/x11/x11_image.cpp", "#include <X11/Xlib.h>\n#include <xcb/xcb.h>\n", 0},
        {"ui/main_window.h", "#include <QMainWindow>\n", 0},
        {"library/capture_folder_dialogs.cpp", "#include <QFileDialog>\n", 0},
        {"app/tray_item.cpp", "#include <QSystemTrayIcon>\n", 0},
        {"app/app_model.cpp", "#include <QApplication>\n", 1},
        {"capture/region_selector.cpp", "// #include <QWidget> is only a comment here\n", 0},
        {"widgets/palette_icon.cpp", "#include \"model/markup.h\"\n#include <QWidget>\n", 0},
        {"widgets/popover_panel.cpp", "#include \"rendering/markup_renderer.h\"\n", 1},
        {"widgets/popover_panel.cpp", "#include \"platform/task.h\"\n#include \"app/app_model.h\"\n", 2},
        {"rendering/markup_renderer.cpp", "#include \"model/markup.h\"\n#include <QPainter>\n", 0},
        {"rendering/markup_renderer.cpp", "#include \"widgets/color_hex.h\"\n#include <QWidget>\n", 2},
        {"rendering/branding_renderer.cpp", "#include \"platform/foreign_picture.h\"\n", 0},
        {"rendering/branding_renderer.cpp", "#include \"platform/task.h\"\n", 1},
        {"rendering/png_bands.cpp", "#include \"platform/parallel_map.h\"\n", 0},
        {"rendering/png_bands.cpp", "#include \"platform/worker_pool.h\"\n", 1},
        {"library/capture_text_index.cpp", "#include \"rendering/markup_renderer.h\"\n", 0},
        {"library/capture_text_index.cpp", "#include \"editor/screenshot_editor.h\"\n", 1},
        {"guides/step_marker.cpp", "#include \"editor/markup_canvas.h\"\n", 1},
        {"video/frame_compositor.cpp", "#include \"editor/large_image.h\"\n", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breaches(c.path, c.text, core, widgets).size(), c.breaches) << c.path << ": " << c.text;
}

TEST(Layering, ACircleBetweenFoldersIsFoundAndNamed)
{
    FolderGraph graph;
    addIncludes(graph, "model/markup.h", "#include \"model/markup_style.h\"\n");
    addIncludes(graph, "library/library.cpp", "#include \"rendering/markup_renderer.h\"\n#include \"model/markup.h\"\n");
    addIncludes(graph, "editor/screenshot_editor.cpp", "#include \"recognition/text_recognition.h\"\n");
    addIncludes(graph, "main.cpp", "#include \"app/kelvoran_app.h\"\n");
    EXPECT_TRUE(circles(graph).isEmpty()) << circles(graph).join('\n').toStdString();

    // Planted: recognition reaches back into editor, and widgets into ui through app.
    addIncludes(graph, "recognition/ocr_result_sheet.cpp", "#include \"editor/editor_action_style.h\"\n");
    addIncludes(graph, "widgets/tint_panel.cpp", "#include \"app/app_model.h\"\n");
    addIncludes(graph, "app/kelvoran_app.cpp", "#include \"ui/main_window.h\"\n");
    addIncludes(graph, "ui/main_window.cpp", "#include \"widgets/tint_panel.h\"\n");
    EXPECT_EQ(circles(graph), (QStringList{"app → ui → widgets → app", "editor → recognition → editor"}));
}

TEST(Layering, TheSourceTreeKeepsTheRules)
{
    const QDir src(QStringLiteral(KELVORAN_SOURCE_DIR));
    ASSERT_TRUE(src.exists());
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KELVORAN_QT_CORE_HEADERS) + "/QString"));
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KELVORAN_QT_WIDGETS_HEADERS) + "/QWidget"));
    int files = 0;
    QStringList found;
    FolderGraph graph;
    for (QDirIterator it(src.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString relativePath = src.relativeFilePath(file.fileName());
        const QString text = QString::fromUtf8(file.readAll());
        found << breaches(relativePath, text, QStringLiteral(KELVORAN_QT_CORE_HEADERS),
                          QStringLiteral(KELVORAN_QT_WIDGETS_HEADERS));
        addIncludes(graph, relativePath, text);
        ++files;
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
    EXPECT_GT(graph.size(), 8);
    EXPECT_TRUE(circles(graph).isEmpty()) << "Folders that include each other:\n"
                                          << circles(graph).join('\n').toStdString();
}

TEST(Layering, EachLibraryLinksExactlyTheLibrariesItIncludes)
{
    const QDir src(QStringLiteral(KELVORAN_SOURCE_DIR));
    const QList<SourceLibrary> libraries = readSourceLibraries(QStringLiteral(KELVORAN_SOURCE_LIBRARIES));
    ASSERT_GT(libraries.size(), 8) << KELVORAN_SOURCE_LIBRARIES;
    for (const SourceLibrary& library : libraries)
        EXPECT_FALSE(library.files.isEmpty()) << library.name.toStdString();
    const QStringList found = linkDifferences(libraries, src);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST(Layering, AnUnusedLinkAndAMissingOneAreRefused)
{
    const QDir src(QStringLiteral(KELVORAN_SOURCE_DIR));
    QList<SourceLibrary> libraries = readSourceLibraries(QStringLiteral(KELVORAN_SOURCE_LIBRARIES));
    ASSERT_TRUE(linkDifferences(libraries, src).isEmpty());
    // Planted: model links widgets, which it never includes; widgets, which includes model's
    // headers, no longer links it.
    for (SourceLibrary& library : libraries) {
        if (library.name == QLatin1String("model"))
            library.links.insert(QStringLiteral("widgets"));
        if (library.name == QLatin1String("widgets")) {
            ASSERT_TRUE(library.links.remove(QStringLiteral("model")));
        }
    }
    const QStringList found = linkDifferences(libraries, src);
    ASSERT_EQ(found.size(), 2) << found.join('\n').toStdString();
    EXPECT_EQ(found[0], "model links widgets but includes none of its headers");
    EXPECT_TRUE(found[1].startsWith("widgets does not link model, yet widgets/")) << found[1].toStdString();
    EXPECT_TRUE(found[1].contains(" includes model/")) << found[1].toStdString();
}

} // namespace
