// The static records that the host reads, byte by byte: the image
// information block, the descriptor list, the module descriptor and ZELD's
// function definition.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "module/image_information.hpp"
#include "module/registration.hpp"

namespace {

using namespace vorlanx;

const uint8_t* bytes_of(const void* record) { return static_cast<const uint8_t*>(record); }

// Puts the word together from single bytes, lowest first, so the record needs no particular
// alignment: ed eb bd b0 reads as 0xb0bdebed. The top byte is cast before its shift because b[3]
// << 24 as an int would run into the sign bit for values from 0x80 up.
uint32_t word_at(const void* record, size_t offset) {
  const uint8_t* b = bytes_of(record) + offset;
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Keeps the low 32 bits of a pointer, for comparison with the four-byte address fields of the
// records. Nothing is lost where pointers are 32 bits wide.
uint32_t address_of(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// The text at `offset`: its characters up to the first zero byte, after
// checking that the field of `size` bytes is zero from there on.
std::string zero_filled_text(const void* record, size_t offset, size_t size) {
  const char* field = reinterpret_cast<const char*>(bytes_of(record) + offset);
  // strnlen stops at the field's end, so a field without a zero byte gives all its `size`
  // characters and the loop below has nothing to check.
  const size_t length = strnlen(field, size);
  for (size_t i = length; i < size; ++i) {
    EXPECT_EQ(field[i], 0) << "byte " << i << " of the field at offset " << offset;
  }
  return std::string(field, length);
}

// Empty text counts as false, so a missing part of a field fails its check instead of passing for
// want of a wrong character.
bool all_digits(const std::string& text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return !text.empty();
}

const ImageInformationBlock& block = image_information_block;

TEST(ImageInformationBlock, BeginsWithTheMarkerTwoZeroBytesAndTheMagicWords) {
  // The 22 characters of the marker without the literal's terminator; the two zero bytes after it
  // are checked one by one.
  EXPECT_EQ(std::memcmp(&block, "QEX_Image_Information=", 22), 0);
  EXPECT_EQ(bytes_of(&block)[22], 0);
  EXPECT_EQ(bytes_of(&block)[23], 0);
  const uint8_t magic[4] = {0xed, 0xeb, 0xbd, 0xb0};  // 0xb0bdebed, little-endian
  EXPECT_EQ(std::memcmp(bytes_of(&block) + 24, magic, 4), 0);
  EXPECT_EQ(word_at(&block, 28), 8u);
  // Four bytes are compared, so the zero that ends "001" is part of the check. They are the last
  // of the block: 92 + 4 = 96.
  EXPECT_EQ(std::memcmp(bytes_of(&block) + 92, "001", 4), 0);
  EXPECT_EQ(sizeof block, 96u);
}

TEST(ImageInformationBlock, ReleaseBuildIdentifierAndDateHaveTheirFormats) {
  const std::string release = zero_filled_text(&block, 32, 6);
  // The size must hold before going on, because the lines below index into the text and take
  // substr(2) of it.
  ASSERT_EQ(release.size(), 4u);
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(release[0])));
  EXPECT_EQ(release[1], '.');
  EXPECT_TRUE(all_digits(release.substr(2)));

  // release, '.', two digits, a code of letters and a digit, MMDDYY
  const std::string id = zero_filled_text(&block, 38, 20);
  // 16 is 4 for the release, 1 for the point, 2 digits, 3 for the code and 6 for the date; the
  // positions below follow from these widths.
  ASSERT_EQ(id.size(), 16u);
  EXPECT_EQ(id.substr(0, 4), release);
  EXPECT_EQ(id[4], '.');
  EXPECT_TRUE(all_digits(id.substr(5, 2)));
  const std::string code = id.substr(7, 3);
  // Counting the kinds instead of testing positions lets the digit stand at any of the three
  // places. A character of neither kind leaves one of the counts short.
  int letters = 0, digits = 0;
  for (char c : code) {
    letters += std::isalpha(static_cast<unsigned char>(c)) != 0;
    digits += std::isdigit(static_cast<unsigned char>(c)) != 0;
  }
  EXPECT_EQ(digits, 1) << code;
  EXPECT_EQ(letters, 2) << code;
  const std::string mmddyy = id.substr(10, 6);
  // Stops the test on anything but digits, since std::stoi below throws on text that does not
  // begin with a number.
  ASSERT_TRUE(all_digits(mmddyy)) << id;

  // "Mon DD YYYY", the same date
  const std::string date = zero_filled_text(&block, 58, 26);
  ASSERT_EQ(date.size(), 11u);
  const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // Each name takes three characters, so a real month begins at a multiple of 3: "Mar" is found at
  // 6 and gives 6 / 3 + 1 = 3. The remainder test rejects matches across two names, such as "anF"
  // at 1.
  const size_t month = months.find(date.substr(0, 3));
  ASSERT_TRUE(month != std::string::npos && month % 3 == 0) << date;
  EXPECT_EQ(date[3], ' ');
  EXPECT_EQ(date[6], ' ');
  // Both characters of the day must be digits, so a day below 10 needs a leading zero. The blank
  // that __DATE__ puts there would fail here.
  EXPECT_TRUE(all_digits(date.substr(4, 2)) && all_digits(date.substr(7, 4))) << date;
  EXPECT_EQ(std::stoi(mmddyy.substr(0, 2)), static_cast<int>(month / 3 + 1));
  EXPECT_EQ(mmddyy.substr(2, 2), date.substr(4, 2));
  EXPECT_EQ(mmddyy.substr(4, 2), date.substr(9, 2));
}

TEST(ImageInformationBlock, PointsAtTheDescriptorListAndACopyrightLine) {
  EXPECT_EQ(word_at(&block, 84), address_of(&descriptor_list));
  // The word is turned back into a pointer and followed, so this works only where the address of
  // the text fits in 32 bits.
  const char* copyright =
      reinterpret_cast<const char*>(static_cast<uintptr_t>(word_at(&block, 88)));
  ASSERT_NE(copyright, nullptr);
  EXPECT_EQ(copyright[0], ' ');
  EXPECT_GT(std::strlen(copyright), 1u);
  EXPECT_EQ(std::strchr(copyright, '\n'), nullptr);
}

TEST(DescriptorList, HoldsTheOneDescriptorAndAZeroWord) {
  EXPECT_EQ(sizeof descriptor_list, 8u);
  EXPECT_EQ(word_at(&descriptor_list, 0), address_of(&module_descriptor));
  EXPECT_EQ(word_at(&descriptor_list, 4), 0u);
}

TEST(ModuleDescriptor, HasItsWordsAndTheBlankPaddedName) {
  const ModuleDescriptor& d = module_descriptor;
  const uint8_t signature[4] = {0x00, 0x00, 0xff, 0xff};
  EXPECT_EQ(std::memcmp(&d, signature, 4), 0);
  // The words that hold plain numbers. With the signature at 0, the name at 12 to 19 and the
  // handler at 24, they account for all 44 bytes, so a changed field shows up here.
  const struct {
    size_t offset;
    uint32_t value;
  } words[] = {{4, 0x400}, {8, 0x400}, {20, 0}, {28, 1}, {32, 0x25d3}, {36, 0x0203a645}, {40, 0xf}};
  for (const auto& w : words) EXPECT_EQ(word_at(&d, w.offset), w.value) << "offset " << w.offset;
  // Seven letters and one blank fill the field, leaving no room for a terminator. Code that reads
  // the name must go by the length of 8, not look for a zero byte.
  EXPECT_EQ(std::memcmp(bytes_of(&d) + 12, "vorlanx ", 8), 0);
  EXPECT_EQ(std::memchr(bytes_of(&d) + 12, 0, 8), nullptr);
  EXPECT_EQ(word_at(&d, 24),
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&registration_handler)));
  EXPECT_EQ(sizeof d, 44u);
}

TEST(FunctionDefinition, DescribesZeldWithAnOptionAndSevenNumbers) {
  const FunctionDefinition& f = zeld_definition;
  EXPECT_EQ(zero_filled_text(&f, 0, 24), "ZELD");
  const uint8_t* b = bytes_of(&f);
  // Two 16-bit numbers share the word at 24, each with its low byte first.
  EXPECT_EQ(b[24] | b[25] << 8, 8);
  EXPECT_EQ(b[26] | b[27] << 8, 8);
  EXPECT_EQ(word_at(&f, 28), 0x42u);
  EXPECT_EQ(word_at(&f, 32), 0u);
  const uint32_t kinds = word_at(&f, 36);
  EXPECT_EQ(kinds, 0x0024924au);
  const uint32_t expected[8] = {2, 1, 1, 1, 1, 1, 1, 1};
  // Each argument has three bits, the first argument the lowest: 0x24924a & 7 is 2, and each
  // further shift by 3 gives 1. Eight arguments use 24 bits, which is why the top byte must be
  // zero.
  for (int k = 0; k < 8; ++k) EXPECT_EQ((kinds >> (3 * k)) & 7u, expected[k]) << "argument " << k;
  EXPECT_EQ(kinds >> 24, 0u);
  EXPECT_EQ(sizeof f, 40u);
}

}  // namespace
