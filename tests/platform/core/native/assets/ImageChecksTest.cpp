/*
 * Tests the checks made on image bytes before decoding: a zlib-compatible CRC-32, PNG chunk
 * checksums and bounds, an empty first data chunk, JPEG Huffman table sizes, PNM header numbers
 * and data length, and caps on a side, on total pixels and on pixels per input byte. Helpers build
 * PNG chunks with correct checksums, header-only PNGs and BMP headers, and find chunks by type, so
 * each case changes one thing in otherwise valid bytes. Every rejection comes back through the
 * promise form under the id bytes and is compared against its full reason text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/native/assets/Assets.h"
#include "platform/core/native/assets/ImageChecks.h"
#include "platform/types/ImageData.h"
#include "tests/platform/AssetCore.h"

namespace {

using loom::core::native::assets::ImageChecks;
using Image = std::shared_ptr<loom::types::ImageData>;

// Views the string's bytes without copying, so the string must outlive the span.
std::span<const uint8_t> span_of(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Most significant byte first, the order of PNG lengths and fields; le32 below gives the
// little-endian order of BMP.
std::string be32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string le32(uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8),
            static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
}

// A PNG chunk with its length and a correct CRC.
std::string chunk(const std::string& type, const std::string& data) {
    // The checksum covers the type and the data but not the length, as PNG requires.
    return be32(static_cast<uint32_t>(data.size())) + type + data +
           be32(ImageChecks::crc32(span_of(type + data)));
}

const std::string png_signature = "\x89PNG\r\n\x1A\n";

// A PNG that states a size and holds no pixel data.
std::string png_header_only(uint32_t width, uint32_t height) {
    // 8 signature bytes, 25 for the header chunk with its 13 data bytes, and 12 for the empty
    // closing chunk make 45 bytes whatever the size stated.
    return png_signature + chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\0\0\0", 5)) +
           chunk("IEND", "");
}

// The offset of the first chunk of a type in a PNG.
size_t chunk_at(const std::string& png, const std::string& type) {
    // Starts past the 8-byte signature; each chunk takes 12 bytes of length, type and checksum
    // plus its data, so a header chunk at 8 with 13 data bytes puts the next chunk at 33. The
    // result is npos when the type is not found.
    for (size_t at = 8; at + 8 <= png.size();) {
        if (png.compare(at + 4, 4, type) == 0) return at;
        at += 12 + (static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                    static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
    }
    return std::string::npos;
}

class ImageChecking : public cellarnix::test::AssetCore {
protected:
    // Decodes through the promise form under the id bytes and returns the rejection text.
    std::string rejected(const std::string& bytes) {
        return rejection(module->image_info_from_bytes("bytes", view_of(bytes)));
    }
    static std::string reason(const std::string& text) {
        return "error(failed to load `bytes` from bytes. reason: `" + text + "`)";
    }

    std::shared_ptr<loom::core::native::assets::Assets> module =
        std::make_shared<loom::core::native::assets::Assets>(app);
    std::string rgb = file_bytes(image_path("rgb.png"));
};

TEST(ImageChecks, Crc32IsZlibs) {
    // Empty input gives 0 and the check string gives the standard CRC-32 check value; a previous
    // result passed as the second argument is continued, so splitting the input gives the same
    // sum.
    EXPECT_EQ(ImageChecks::crc32(span_of("")), 0u);
    EXPECT_EQ(ImageChecks::crc32(span_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(ImageChecks::crc32(span_of("6789"), ImageChecks::crc32(span_of("12345"))),
              0xCBF43926u);
    EXPECT_EQ(ImageChecks::crc32(span_of("IEND")), 0xAE426082u);
}

TEST_F(ImageChecking, PngChunksWithAWrongChecksumAreRefusedByName) {
    std::string data_flipped = rgb;
    // Offset 10 is the third data byte of the IDAT chunk, after its 4-byte length and 4-byte type.
    data_flipped[chunk_at(rgb, "IDAT") + 10] ^= 0x01;
    EXPECT_EQ(rejected(data_flipped), reason("Corrupt PNG: CRC error in chunk IDAT"));

    std::string wider = rgb;
    // Offset 11 is the last byte of the IHDR width, and changing it without a new checksum is
    // caught as a CRC error.
    wider[chunk_at(rgb, "IHDR") + 11] = 3;
    EXPECT_EQ(rejected(wider), reason("Corrupt PNG: CRC error in chunk IHDR"));

    std::string renamed = rgb;
    // A non-printable byte in the type is shown escaped in the reason.
    renamed[chunk_at(rgb, "IEND") + 4] = 0x01;
    EXPECT_EQ(rejected(renamed), reason("Corrupt PNG: CRC error in chunk \\x01END"));
}

TEST_F(ImageChecking, PngChunksRunningPastTheEndAreRefusedBeforeDecoding) {
    const size_t data = chunk_at(rgb, "IDAT");
    const std::string before_data = rgb.substr(0, data);
    const std::string past_end = "Corrupt PNG: chunk IDAT runs past the end of the data";
    // The first case cuts the data chunk 10 bytes in; the next three claim lengths far beyond the
    // bytes left; the last two end inside a chunk header and before the closing checksum.
    struct Case {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {rgb.substr(0, data + 18), past_end},
        // Lengths the decoder would reserve memory for (512 MiB) or wrap around with.
        {before_data + be32(0x20000000) + "IDAT" + std::string(30, 'x'), past_end},
        {before_data + be32(0xFFFFFFF0) + "IDAT" + std::string(30, 'x'), past_end},
        {before_data + be32(0xFFFFFFFF) + "IDAT", past_end},
        // Cut inside a chunk's header: the type's bytes that are there.
        {before_data + be32(1) + "ID", "Corrupt PNG: chunk ID runs past the end of the data"},
        {rgb.substr(0, chunk_at(rgb, "IEND") + 8),
         "Corrupt PNG: chunk IEND runs past the end of the data"},
    };
    // The byte count is printed so that a failing case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(rejected(c.bytes), reason(c.reason)) << c.bytes.size();
    // Bytes after the end chunk are not read.
    EXPECT_TRUE(module->image_info_from_bytes_direct("tail", view_of(rgb + "\x01\x02")));
}

TEST_F(ImageChecking, AnEmptyFirstDataChunkIsRefusedAndALaterOneDecodes) {
    size_t data = chunk_at(rgb, "IDAT");
    // An empty data chunk goes in before the real one here, and just before the closing chunk in
    // the next case.
    std::string empty_first = rgb.substr(0, data) + chunk("IDAT", "") + rgb.substr(data);
    EXPECT_EQ(rejected(empty_first),
              reason("Unsupported PNG: the first IDAT chunk is empty"));

    size_t end = chunk_at(rgb, "IEND");
    std::string empty_later = rgb.substr(0, end) + chunk("IDAT", "") + rgb.substr(end);
    // The later empty chunk adds nothing, and the image decodes to the same pixels as rgb.png.
    Image image = module->image_info_from_bytes_direct("later", view_of(empty_later));
    ASSERT_TRUE(image);
    EXPECT_EQ(bytes_of(*image->pixels),
              (std::vector<int>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}));
}

TEST_F(ImageChecking, JpegHuffmanTablesOfMoreThan256CodesAreRefusedWhereverTheyStand) {
    // Sixteen code counts that add up to 300.
    std::string counts(14, '\0');
    counts += std::string("\xFF\x2D", 2);
    // bad_table is 21 bytes, and app1 carries all of it as the contents of a segment.
    const std::string bad_table = std::string("\xFF\xC4\x01\x3F\x00", 5) + counts;
    const std::string refused = reason("Corrupt JPEG: a Huffman table declares 300 codes, more than 256");
    const std::string soi("\xFF\xD8", 2);
    const std::string app1 = std::string("\xFF\xE1\x00\x17", 4) + bad_table.substr(0, 21);
    const std::string sos = std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    struct Case {
        const char* what;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"first", soi + bad_table, true},
        // The decoder finds the start of the image behind fill bytes too.
        {"behind a start marker with fill bytes", "\xFF\xFF\xFF" + soi.substr(1) + bad_table, true},
        {"after a segment, padding and fill bytes",
         soi + std::string("\xFF\xE0\x00\x02\x12\x34\xFF\xFF", 8) + bad_table, true},
        {"after a scan's data", soi + sos + std::string("\x12\xFF\x00\xFF\xD0\x34", 6) + bad_table,
         true},
        // The same bytes inside another segment are not a table.
        {"inside an APP1 segment", soi + app1, false},
        {"after the end of the image", soi + "\xFF\xD9" + bad_table, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Refused cases must give exactly the Huffman reason; the others may fail for other
        // reasons, but never with a Huffman one.
        std::string text = rejected(c.bytes);
        if (c.refused)
            EXPECT_EQ(text, refused);
        else
            EXPECT_EQ(text.find("Huffman"), std::string::npos) << text;
    }
}

TEST_F(ImageChecking, PnmHeadersAreReadWithoutOverflowAndMustHoldTheirPixels) {
    const std::string too_large = reason("Corrupt PNM: a header number is too large");
    const std::string short_data =
        reason("Corrupt PNM: the pixel data is shorter than its header states");
    // 99999999999 does not fit in an int and 2147483648 is one more than the largest int; the
    // maximum sample value is held to the same limit.
    EXPECT_EQ(rejected("P5\n99999999999 1\n255\n"), too_large);
    EXPECT_EQ(rejected("P6 # a comment\n1 2147483648\n255\n"), too_large);
    EXPECT_EQ(rejected("P5 1 1 4294967296 x"), too_large);
    // A 3 x 1 grey image needs 3 bytes and has 2; a 1 x 1 colour image with maximum 65535 takes
    // two bytes a sample, 6 in all, and has 5.
    EXPECT_EQ(rejected(std::string("P5 3 1 255\n\x01\x02", 13)), short_data);
    EXPECT_EQ(rejected(std::string("P6 1 1 65535\n\x01\x02\x03\x04\x05", 18)), short_data);
    // The largest int is still a number; its pixels are what is missing.
    EXPECT_EQ(rejected("P5 2147483647 2147483647 255\n"), short_data);

    // Sixteen-bit samples, most significant byte first, scale to 8 bits:
    // 0x12FF = 4863 is 18.92 of 255 and 0xABCD = 43981 is 171.13.
    Image image = module->image_info_from_bytes_direct(
        "pnm", view_of(std::string("P5 2 1 65535\n\x12\xFF\xAB\xCD", 17)));
    ASSERT_TRUE(image);
    // Each sample is scaled by 255/65535 and rounded to the nearest level, then spread to grey
    // with alpha 255.
    EXPECT_EQ(bytes_of(*image->pixels), (std::vector<int>{19, 19, 19, 255, 171, 171, 171, 255}));
}

TEST_F(ImageChecking, SizesAreCappedFromTheHeaderBeforeDecoding) {
    // A 54-byte bitmap header claiming a width and height, and no pixels.
    auto bmp = [](uint32_t width, uint32_t height) {
        // 54 bytes with a 40-byte info header and the width and height little-endian; no pixel
        // bytes follow.
        return "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) +
               std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
    };
    // 45 bytes, the size of every header-only PNG here whatever its dimensions.
    const size_t header_only = png_header_only(1, 1).size();
    // The data cap allows 16384 pixels for each input byte: 45 bytes allow 16384 x 45 = 737280, so
    // a height of 46 is refused and 45 passes. 16384 x 4096 equals the 67108864 total cap and
    // fails only the data cap.
    struct Case {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {png_header_only(16385, 1), "Image too large: 16385 x 1 pixels, more than 16384 on a side"},
        {png_header_only(1, 16385), "Image too large: 1 x 16385 pixels, more than 16384 on a side"},
        {bmp(20000, 1), "Image too large: 20000 x 1 pixels, more than 16384 on a side"},
        // A size with no pixels (a portable graymap whose height reads as 0).
        {std::string("P5\n9999\x15\0\0\0\0\0\0\0\n255\n\0", 21),
         "Image has no pixels: 9999 x 0 pixels"},
        {png_header_only(16384, 4097),
         "Image too large: 16384 x 4097 pixels, more than 67108864 in all"},
        {png_header_only(16384, 4096), "Image too large for its data: 16384 x 4096 pixels from " +
                                           std::to_string(header_only) + " bytes"},
        {bmp(4096, 4096), "Image too large for its data: 4096 x 4096 pixels from 54 bytes"},
        // One row more than 16384 pixels a byte allows.
        {png_header_only(16384, static_cast<uint32_t>(header_only) + 1),
         "Image too large for its data: 16384 x " + std::to_string(header_only + 1) +
             " pixels from " + std::to_string(header_only) + " bytes"},
        // Within every cap the decoder reads on and finds no pixel data.
        {png_header_only(16384, static_cast<uint32_t>(header_only)), "Corrupt PNG"},
    };
    // Each case gets the side reason before the total one and the total before the data cap, as
    // 16384 x 4097 shows by exceeding both of the last two.
    for (const auto& c : cases) EXPECT_EQ(rejected(c.bytes), reason(c.reason));
    // The direct form refuses the same oversized header by returning null.
    EXPECT_EQ(module->image_info_from_bytes_direct("direct", view_of(cases[0].bytes)), nullptr);
}

}  // namespace
