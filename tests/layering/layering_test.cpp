// The layering rules of the source tree, read from the #include lines of src/:
//  - src/model includes only model/ files, the standard library and Qt Core;
//  - only src/platform includes X11, FFmpeg or Tesseract headers;
//  - only views include Qt Widgets. A view is a file whose name ends in _view, _window,
//    _sheet, _panel, _dialog, _overlay, _canvas or _menu (a plural s allowed), or one of
//    the few files listed in `widgetFiles` that build widgets under another name.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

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
        "^(X11/|xcb/|libav(codec|format|util|device|filter)/|libsw(scale|resample)/|libpostproc/|tesseract/|leptonica/)"));
    return system.match(name).hasMatch();
}

const QStringList widgetFiles = {
    "app/app_commands",           // the main window's menu bar
    "app/kelvoran_app",           // the composition root
    "app/main_window_tint",       // the main window's palette
    "app/tray_item",              // the tray icon and its menu
    "capture/demo_badge",         // a floating label window
    "editor/editor_action_style", // the style of the editor's buttons
    "recognition/sheet_text",     // the labels of the recognition sheets
};

bool isView(const QString& relativePath)
{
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
        {"platform/x11/x11_image.cpp", "#include <X11/Xlib.h>\n#include <xcb/xcb.h>\n", 0},
        {"ui/main_window.h", "#include <QMainWindow>\n", 0},
        {"library/capture_folder_dialogs.cpp", "#include <QFileDialog>\n", 0},
        {"app/tray_item.cpp", "#include <QSystemTrayIcon>\n", 0},
        {"app/app_model.cpp", "#include <QApplication>\n", 1},
        {"capture/region_selector.cpp", "// #include <QWidget> is only a comment here\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breaches(c.path, c.text, core, widgets).size(), c.breaches) << c.path << ": " << c.text;
}

TEST(Layering, TheSourceTreeKeepsTheRules)
{
    const QDir src(QStringLiteral(KELVORAN_SOURCE_DIR));
    ASSERT_TRUE(src.exists());
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KELVORAN_QT_CORE_HEADERS) + "/QString"));
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KELVORAN_QT_WIDGETS_HEADERS) + "/QWidget"));
    int files = 0;
    QStringList found;
    for (QDirIterator it(src.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        found << breaches(src.relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()),
                          QStringLiteral(KELVORAN_QT_CORE_HEADERS), QStringLiteral(KELVORAN_QT_WIDGETS_HEADERS));
        ++files;
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

} // namespace
