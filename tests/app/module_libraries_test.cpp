// What the program's modules load with them. The app module is loaded before a screenshot
// asked for at the start is taken, so it must not bring FFmpeg, whose libraries (with
// libavdevice's, some two hundred) take most of a load; the media module brings them.
#include "support/media_files.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>

namespace {

// The DT_NEEDED entries of a 64-bit ELF file's dynamic section; nothing when it is not one.
std::optional<QStringList> neededLibraries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    const auto fits = [&](quint64 offset, quint64 size) { return offset <= quint64(data.size()) && size <= quint64(data.size()) - offset; };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header))
        return std::nullopt;
    std::memcpy(&header, data.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || !fits(header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr)))
        return std::nullopt;
    const auto section = [&](int index) {
        Elf64_Shdr s;
        std::memcpy(&s, data.constData() + header.e_shoff + quint64(index) * sizeof s, sizeof s);
        return s;
    };
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        if (dynamic.sh_link >= header.e_shnum || !fits(dynamic.sh_offset, dynamic.sh_size))
            return std::nullopt;
        const Elf64_Shdr strings = section(int(dynamic.sh_link));
        if (!fits(strings.sh_offset, strings.sh_size))
            return std::nullopt;
        QStringList needed;
        for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, data.constData() + dynamic.sh_offset + at, sizeof entry);
            if (entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < strings.sh_size)
                needed.append(QString::fromUtf8(data.constData() + strings.sh_offset + entry.d_un.d_val));
        }
        return needed;
    }
    return QStringList();
}

const QRegularExpression mediaLibrary(QStringLiteral("^(libav(device|filter|format|codec|util)|libsw(scale|resample)|libpostproc|libx26[45])"));

QStringList mediaLibrariesIn(const QStringList& libraries)
{
    return libraries.filter(mediaLibrary);
}

TEST(ModuleLibraries, OnlyTheMediaModuleLinksFfmpeg)
{
    const std::optional<QStringList> app = neededLibraries(KELVORAN_APP_MODULE);
    const std::optional<QStringList> media = neededLibraries(KELVORAN_MEDIA_MODULE);
    ASSERT_TRUE(app && media);
    ASSERT_TRUE(app->contains(QStringLiteral("libQt6Widgets.so.6"))) << app->join(' ').toStdString();
    EXPECT_EQ(mediaLibrariesIn(*app), QStringList()) << app->join(' ').toStdString();
    EXPECT_TRUE(media->filter(QRegularExpression("^libavcodec\\.so")).size() == 1) << media->join(' ').toStdString();
    EXPECT_TRUE(media->filter(QRegularExpression("^libavdevice\\.so")).size() == 1) << media->join(' ').toStdString();
}

// Nor through a library it links: the whole set the loader resolves.
TEST(ModuleLibraries, TheAppModuleLoadsNoFfmpegLibraryAtAll)
{
    const MediaFiles::Run app = MediaFiles::run("ldd", {KELVORAN_APP_MODULE});
    ASSERT_EQ(app.exitCode, 0) << app.err.toStdString();
    const QStringList loaded = QString::fromLocal8Bit(app.out).split('\n', Qt::SkipEmptyParts).replaceInStrings(QRegularExpression("^\\s+"), "");
    ASSERT_GT(loaded.size(), 10);
    EXPECT_EQ(mediaLibrariesIn(loaded), QStringList());

    const MediaFiles::Run media = MediaFiles::run("ldd", {KELVORAN_MEDIA_MODULE});
    ASSERT_EQ(media.exitCode, 0) << media.err.toStdString();
    const QStringList mediaLoaded = QString::fromLocal8Bit(media.out).split('\n', Qt::SkipEmptyParts).replaceInStrings(QRegularExpression("^\\s+"), "");
    EXPECT_FALSE(mediaLibrariesIn(mediaLoaded).isEmpty());
}

TEST(ModuleLibraries, AFileThatIsNoProgramGivesNoList)
{
    EXPECT_FALSE(neededLibraries(QStringLiteral(KELVORAN_TEST_DATA "/missing.so")));
    EXPECT_FALSE(neededLibraries(QStringLiteral(__FILE__)));
}

} // namespace
