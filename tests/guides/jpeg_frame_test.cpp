#include "guide_fixtures.h"
#include "platform/jpeg_frame.h"
#include "hostile_pictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

// What libjpeg-turbo asked its memory manager for to hold the coefficients while it decoded
// `bytes`: the buffers of a picture in several scans, which it keeps whole in memory.
struct Decoded {
    bool started = false;  // jpeg_start_decompress returned
    bool finished = false; // every row read
    int buffers = 0;
    quint64 coefficientBytes = 0;
};

// Kept off the stack: what changes between setjmp and longjmp must not be a local.
struct Decoder {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
    jvirt_barray_ptr (*request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
    std::vector<JSAMPLE> row;
    Decoded decoded;
};

jvirt_barray_ptr countedRequest(j_common_ptr info, int pool, boolean zeroed, JDIMENSION blocksPerRow, JDIMENSION rows,
                                JDIMENSION rowsAccessed)
{
    auto* decoder = static_cast<Decoder*>(info->client_data);
    ++decoder->decoded.buffers;
    decoder->decoded.coefficientBytes += quint64(blocksPerRow) * rows * sizeof(JBLOCK);
    return decoder->request(info, pool, zeroed, blocksPerRow, rows, rowsAccessed);
}

[[noreturn]] void decoderFailed(j_common_ptr info)
{
    std::longjmp(static_cast<Decoder*>(info->client_data)->failed, 1);
}

void quietly(j_common_ptr, int) {}

// Decodes `bytes` as far as `readRows` says. The buffers are made as the decode starts; past
// 64 MB of them (a header claiming a huge picture) libjpeg stops there, having asked for them.
Decoded decodedByLibjpeg(const QByteArray& bytes, bool readRows)
{
    const auto decoder = std::make_unique<Decoder>();
    jpeg_decompress_struct& info = decoder->info;
    info.err = jpeg_std_error(&decoder->errors);
    decoder->errors.error_exit = decoderFailed;
    decoder->errors.emit_message = quietly;
    info.client_data = decoder.get();
    if (setjmp(decoder->failed) == 0) {
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = 64L << 20;
        decoder->request = info.mem->request_virt_barray;
        info.mem->request_virt_barray = countedRequest;
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)(bytes.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        decoder->decoded.started = true;
        if (readRows) {
            decoder->row.resize(std::size_t(info.output_width) * std::size_t(info.output_components));
            JSAMPROW rows[] = {decoder->row.data()};
            while (info.output_scanline < info.output_height)
                jpeg_read_scanlines(&info, rows, 1);
            jpeg_finish_decompress(&info);
            decoder->decoded.finished = true;
        }
    }
    jpeg_destroy_decompress(&info);
    return decoder->decoded;
}

// What the decoder holds is read from the headers: every coefficient, two bytes each, for a
// picture in several scans; nothing of the kind for one in a single scan.
TEST(JpegFrame, ReadsTheCoefficientsADecoderHolds)
{
    const QSize side(17000, 17000);
    const QByteArray baseline = HostilePictures::jpegClaiming(side, false, "\x22\x11\x11");
    QByteArray strayBytes = HostilePictures::jpegClaiming(side, true, "\x11\x11\x11");
    // The decoder skips bytes that are no marker, with a warning.
    strayBytes.insert(2, "stray");
    const struct {
        const char* name;
        QByteArray bytes;
        bool multiScan;
        quint64 coefficientBytes;
    } cases[] = {
        {"baseline", baseline, false, 0},
        // 2125 blocks a side: brightness padded to 2126 for its two-by-two units, colour at half.
        {"progressive, colour at a quarter", HostilePictures::jpegClaiming(side, true, "\x22\x11\x11"), true,
         (2126ull * 2126 + 2 * 1063ull * 1063) * 128},
        {"progressive, colour in full", HostilePictures::jpegClaiming(side, true, "\x11\x11\x11"), true,
         3 * 2125ull * 2125 * 128},
        {"baseline, one component in its first scan", HostilePictures::oneComponentFirstScan(baseline), true,
         (2126ull * 2126 + 2 * 1063ull * 1063) * 128},
        {"stray bytes before a marker", strayBytes, true, 3 * 2125ull * 2125 * 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const std::optional<JpegFrame> frame = JpegFrame::read(c.bytes);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->width, 17000);
        EXPECT_EQ(frame->height, 17000);
        EXPECT_EQ(frame->multiScan, c.multiScan);
        EXPECT_EQ(frame->coefficientBytes, c.coefficientBytes);
        // libjpeg asks for as much, and stops short of taking it.
        const Decoded decoded = decodedByLibjpeg(c.bytes, false);
        EXPECT_EQ(decoded.started, !c.multiScan);
        EXPECT_EQ(frame->coefficientBytes, decoded.coefficientBytes);
    }

    // Headers cut short, or no JPEG at all, tell nothing.
    const qsizetype scan = baseline.indexOf(QByteArray("\xff\xda", 2));
    for (const QByteArray& bytes : {baseline.left(scan), baseline.left(scan + 3), QByteArray("\xff\xd8", 2),
                                    GuideFixtures::pngOf(8, 8), QByteArray()})
        EXPECT_FALSE(JpegFrame::read(bytes).has_value()) << bytes.size() << " bytes";
}

// A JPEG written by libjpeg itself: `sampling` holds each component's horizontal and vertical
// factors (one component grey, three colour, four CMYK).
struct Encoding {
    const char* name;
    std::vector<std::pair<int, int>> sampling;
    enum { OneScan, Progressive, ScanPerComponent } scans = OneScan;
    bool arithmetic = false;
    int restartRows = 0;
};

struct Encoder {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
    std::vector<jpeg_scan_info> scans;
    std::vector<JSAMPLE> row;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    bool finished = false;
};

[[noreturn]] void encoderFailed(j_common_ptr info)
{
    std::longjmp(static_cast<Encoder*>(info->client_data)->failed, 1);
}

// Empty when libjpeg refuses the settings.
QByteArray encodedByLibjpeg(const Encoding& encoding, int width, int height)
{
    const int components = int(encoding.sampling.size());
    const auto encoder = std::make_unique<Encoder>();
    jpeg_compress_struct& info = encoder->info;
    info.err = jpeg_std_error(&encoder->errors);
    encoder->errors.error_exit = encoderFailed;
    info.client_data = encoder.get();
    if (setjmp(encoder->failed) == 0) {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &encoder->out, &encoder->size);
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = components;
        info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 80, TRUE);
        for (int i = 0; i < components; ++i) {
            info.comp_info[i].h_samp_factor = encoding.sampling[std::size_t(i)].first;
            info.comp_info[i].v_samp_factor = encoding.sampling[std::size_t(i)].second;
        }
        info.arith_code = encoding.arithmetic ? TRUE : FALSE;
        info.restart_in_rows = encoding.restartRows;
        if (encoding.scans == Encoding::Progressive) {
            jpeg_simple_progression(&info);
        } else if (encoding.scans == Encoding::ScanPerComponent) {
            encoder->scans.resize(std::size_t(components));
            for (int i = 0; i < components; ++i) {
                encoder->scans[std::size_t(i)].comps_in_scan = 1;
                encoder->scans[std::size_t(i)].component_index[0] = i;
                encoder->scans[std::size_t(i)].Se = 63;
            }
            info.scan_info = encoder->scans.data();
            info.num_scans = components;
        }
        jpeg_start_compress(&info, TRUE);
        // Shapes and a little noise, so every block holds something.
        encoder->row.resize(std::size_t(width) * std::size_t(components));
        JSAMPROW rows[] = {encoder->row.data()};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < components; ++k)
                    encoder->row[std::size_t(x * components + k)] =
                        JSAMPLE((x * (k + 1) + y * 3 + (x * y) % 7 * 9) & 0xFF);
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        encoder->finished = true;
    }
    jpeg_destroy_compress(&info);
    const QByteArray bytes = encoder->finished
                                 ? QByteArray(reinterpret_cast<const char*>(encoder->out), qsizetype(encoder->size))
                                 : QByteArray();
    std::free(encoder->out);
    return bytes;
}

// Real encoders' files at sizes that fill no whole unit of blocks: what the headers say the
// coefficients take is what libjpeg allocates for them as it decodes, byte for byte.
TEST(JpegFrame, AgreesWithWhatLibjpegAllocates)
{
    const Encoding encodings[] = {
        {"grey", {{1, 1}}},
        {"grey, progressive", {{1, 1}}, Encoding::Progressive},
        {"grey sampled two by two, progressive", {{2, 2}}, Encoding::Progressive},
        {"colour in full, progressive", {{1, 1}, {1, 1}, {1, 1}}, Encoding::Progressive},
        {"colour at a quarter", {{2, 2}, {1, 1}, {1, 1}}},
        {"colour at a quarter, progressive", {{2, 2}, {1, 1}, {1, 1}}, Encoding::Progressive},
        {"colour at half across, progressive", {{2, 1}, {1, 1}, {1, 1}}, Encoding::Progressive},
        {"colour at half down, progressive", {{1, 2}, {1, 1}, {1, 1}}, Encoding::Progressive},
        {"colour at a quarter across, progressive", {{4, 1}, {1, 1}, {1, 1}}, Encoding::Progressive},
        {"brightness three by two, progressive", {{3, 2}, {1, 1}, {1, 1}}, Encoding::Progressive},
        {"colour finer than brightness, progressive", {{1, 1}, {2, 2}, {1, 2}}, Encoding::Progressive},
        {"a scan per component", {{2, 2}, {1, 1}, {1, 1}}, Encoding::ScanPerComponent},
        {"a scan per component, across and down apart", {{2, 1}, {1, 2}, {1, 1}}, Encoding::ScanPerComponent},
        {"arithmetic", {{2, 2}, {1, 1}, {1, 1}}, Encoding::OneScan, true},
        {"arithmetic, progressive", {{2, 1}, {1, 1}, {1, 1}}, Encoding::Progressive, true},
        {"CMYK, progressive, restart markers", {{2, 2}, {1, 1}, {1, 1}, {2, 1}}, Encoding::Progressive, false, 1},
    };
    const QSize sizes[] = {{1, 1}, {37, 23}, {333, 201}, {129, 17}};
    for (const Encoding& encoding : encodings) {
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << encoding.name << ", " << size.width() << "x" << size.height());
            const QByteArray bytes = encodedByLibjpeg(encoding, size.width(), size.height());
            ASSERT_FALSE(bytes.isEmpty());
            const std::optional<JpegFrame> frame = JpegFrame::read(bytes);
            ASSERT_TRUE(frame.has_value());
            EXPECT_EQ(frame->width, size.width());
            EXPECT_EQ(frame->height, size.height());
            const Decoded decoded = decodedByLibjpeg(bytes, true);
            ASSERT_TRUE(decoded.finished);
            EXPECT_EQ(decoded.buffers > 0, encoding.scans != Encoding::OneScan);
            EXPECT_EQ(frame->multiScan, decoded.buffers > 0);
            EXPECT_EQ(frame->coefficientBytes, decoded.coefficientBytes);
        }
    }

    // Qt's writer, which sets the library up its own way.
    for (const bool progressive : {false, true}) {
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << "Qt, progressive " << progressive << ", " << size.width() << "x" << size.height());
            const QByteArray bytes =
                HostilePictures::jpeg(GuideFixtures::picture(size.width(), size.height()), progressive);
            const std::optional<JpegFrame> frame = JpegFrame::read(bytes);
            ASSERT_TRUE(frame.has_value());
            const Decoded decoded = decodedByLibjpeg(bytes, true);
            ASSERT_TRUE(decoded.finished);
            EXPECT_EQ(decoded.buffers > 0, progressive);
            EXPECT_EQ(frame->multiScan, progressive);
            EXPECT_EQ(frame->coefficientBytes, decoded.coefficientBytes);
        }
    }
}

} // namespace
