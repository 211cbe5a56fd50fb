// The batch's CSV reader: RFC 4180 quoting, line ends, the byte order mark,
// line numbers across quoted line breaks, and the malformed forms, each read
// through sources that deliver the input in pieces of every size.
#include "host/csv_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qexhost::CsvError;
using qexhost::CsvReader;
using qexhost::CsvRecord;

// Feeds literal CSV text to CsvReader through a callback that hands out bounded pieces, and
// compares the records that come back with a table of expected ones. read_all turns one input and
// one piece size into a list of these structs, and expect_records repeats that for several piece
// sizes, so a result that depends on where a read splits the text shows up as a mismatch. Tests
// that look at the record itself, or at a failing source, drive a reader directly. Line numbers
// start at 1.
struct Expected {
  uint64_t line;
  CsvError error;
  std::vector<std::string> fields;  // checked when error is kNone
  uint64_t quote_line = 0;          // checked for kUnterminatedQuote
};

// Every record of `input`, read `piece` bytes at a time.
std::vector<Expected> read_all(const std::string& input, size_t piece,
                               CsvReader::Result* last = nullptr) {
  size_t offset = 0;
  CsvReader reader([&](char* buffer, size_t capacity) -> long {
    // The smallest of the three limits wins, and 0 tells the reader that the input is over. For
    // the 8 bytes of "a,b\nc,d\n" in pieces of 3, the calls return 3, 3, 2 and then 0.
    const size_t n = std::min({piece, capacity, input.size() - offset});
    std::memcpy(buffer, input.data() + offset, n);
    offset += n;
    return static_cast<long>(n);
  });
  std::vector<Expected> records;
  CsvRecord record;
  CsvReader::Result result;
  // A malformed record also comes back as kRecord, with its error set, so the loop goes on past
  // it. The one record object is reused, which is why its fields are copied into strings below.
  while ((result = reader.next(&record)) == CsvReader::Result::kRecord) {
    Expected seen{record.line, record.error, {}, record.quote_line};
    if (record.error == CsvError::kNone) {
      for (size_t i = 0; i < record.size(); ++i) seen.fields.emplace_back(record.field(i));
    }
    records.push_back(seen);
  }
  if (last != nullptr) *last = result;
  return records;
}

// In pieces of 1, the two bytes of a CRLF or of a doubled quote and the three bytes of the mark
// arrive in separate reads; the other small sizes move the split elsewhere.
constexpr size_t kPieces[] = {1, 2, 3, 5, CsvReader::kBufferBytes};

void expect_records(const std::string& input, const std::vector<Expected>& expected,
                    const std::vector<size_t>& pieces = {std::begin(kPieces), std::end(kPieces)}) {
  for (size_t piece : pieces) {
    const std::vector<Expected> seen = read_all(input, piece);
    // The sizes must match before the loop indexes both lists with the same i. The failure ends
    // this call, and the caller's loop goes on with its next case.
    ASSERT_EQ(seen.size(), expected.size()) << "input \"" << input << "\" in pieces of " << piece;
    for (size_t i = 0; i < seen.size(); ++i) {
      const auto where = ::testing::Message()
                         << "record " << i << " of \"" << input << "\" in pieces of " << piece;
      EXPECT_EQ(seen[i].line, expected[i].line) << where;
      EXPECT_EQ(seen[i].error, expected[i].error) << where;
      if (expected[i].error == CsvError::kNone) {
        EXPECT_EQ(seen[i].fields, expected[i].fields) << where;
      }
      if (expected[i].error == CsvError::kUnterminatedQuote) {
        EXPECT_EQ(seen[i].quote_line, expected[i].quote_line) << where;
      }
    }
  }
}

constexpr CsvError kOk = CsvError::kNone;

// A quote opens a quoted field at the start of a field and is plain content further in. A CR ends
// the line before an LF or at the end of the input; elsewhere it is content. An empty line is a
// record with one empty field, whereas empty input gives no record.
TEST(CsvReader, WellFormedRecords) {
  // The mark literals are split because a hex escape would swallow a following a or b as further
  // digits. The zero-byte strings pass their lengths, 6 and 3, since a bare literal would end at
  // the zero.
  const struct {
    const char* name;
    std::string input;
    std::vector<Expected> records;
  } cases[] = {
      {"plain", "a,b\nc,d\n", {{1, kOk, {"a", "b"}}, {2, kOk, {"c", "d"}}}},
      {"no final line break", "a,b\nc,d", {{1, kOk, {"a", "b"}}, {2, kOk, {"c", "d"}}}},
      {"CRLF", "a,b\r\nc,d\r\n", {{1, kOk, {"a", "b"}}, {2, kOk, {"c", "d"}}}},
      {"CR before the end", "a,b\r", {{1, kOk, {"a", "b"}}}},
      {"CR inside a field", "a\rb,c\r\n", {{1, kOk, {"a\rb", "c"}}}},
      {"empty input", "", {}},
      {"empty line", "a\n\nb\n", {{1, kOk, {"a"}}, {2, kOk, {""}}, {3, kOk, {"b"}}}},
      {"empty CRLF line", "\r\n", {{1, kOk, {""}}}},
      {"empty fields", ",,\n", {{1, kOk, {"", "", ""}}}},
      {"nothing trimmed", " a , b \n", {{1, kOk, {" a ", " b "}}}},
      {"quoted comma", "\"a,b\",c\n", {{1, kOk, {"a,b", "c"}}}},
      {"doubled quote", "\"say \"\"x\"\"\",y\n", {{1, kOk, {"say \"x\"", "y"}}}},
      {"empty quoted field", "\"\",\"\"\n", {{1, kOk, {"", ""}}}},
      {"quote inside an unquoted field", "a\"b,c\n", {{1, kOk, {"a\"b", "c"}}}},
      {"quoted LF", "\"a\nb\",c\nd\n", {{1, kOk, {"a\nb", "c"}}, {3, kOk, {"d"}}}},
      {"quoted CRLF", "\"a\r\nb\",c\r\nd\r\n", {{1, kOk, {"a\r\nb", "c"}}, {3, kOk, {"d"}}}},
      {"quoted field at the end", "a,\"b\"", {{1, kOk, {"a", "b"}}}},
      {"quoted field before CRLF", "\"a\"\r\n", {{1, kOk, {"a"}}}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "a,b\n",
       {{1, kOk, {"a", "b"}}}},
      {"byte order mark alone", "\xEF\xBB\xBF", {}},
      {"part of a mark",
       "\xEF\xBB"
       "a\n",
       {{1,
         kOk,
         {"\xEF\xBB"
          "a"}}}},
      {"mark after the start",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {{1, kOk, {"a"}},
        {2,
         kOk,
         {"\xEF\xBB\xBF"
          "b"}}}},
      {"zero byte", std::string("a\0b,c\n", 6), {{1, kOk, {std::string("a\0b", 3), "c"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_records(c.input, c.records);
  }
}

TEST(CsvReader, MalformedRecordsAreReportedAndReadingGoesOn) {
  const struct {
    const char* name;
    std::string input;
    std::vector<Expected> records;
  } cases[] = {
      {"text after a closing quote",
       "\"a\"b,c\nd\n",
       {{1, CsvError::kTextAfterQuote, {}}, {2, kOk, {"d"}}}},
      {"text after a quote skips to the line break, quotes and all",
       "\"a\"x,\"b\nc\n",
       {{1, CsvError::kTextAfterQuote, {}}, {2, kOk, {"c"}}}},
      {"blank after a closing quote",
       "\"a\" ,b\r\nc\r\n",
       {{1, CsvError::kTextAfterQuote, {}}, {2, kOk, {"c"}}}},
      {"unterminated quote",
       "a\n\"b,c\nd\ne\n",
       {{1, kOk, {"a"}}, {2, CsvError::kUnterminatedQuote, {}, 2}}},
      {"unterminated quote after a closed one spanning lines",
       "\"x\ny\",\"b\nc",
       {{1, CsvError::kUnterminatedQuote, {}, 2}}},
      {"unterminated doubled quote", "\"a\"\"\n", {{1, CsvError::kUnterminatedQuote, {}, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_records(c.input, c.records);
  }
}

// A record's line is where it starts, counting the line breaks inside
// quoted fields of the records before it.
TEST(CsvReader, LineNumbersCountQuotedLineBreaks) {
  const std::string input =
      "ok,1\n"
      "\"two\nlines\",2\n"
      "\"three\r\nlines\r\nhere\",3\r\n"
      "\"bad\"x\n"
      "last\n";
  expect_records(input, {{1, kOk, {"ok", "1"}},
                         {2, kOk, {"two\nlines", "2"}},
                         {4, kOk, {"three\r\nlines\r\nhere", "3"}},
                         {7, CsvError::kTextAfterQuote, {}},
                         {8, kOk, {"last"}}});
}

// The flag belongs to the whole record: one quoted field out of two sets it.
TEST(CsvReader, QuotedFlagSaysWhetherAFieldWasQuoted) {
  size_t offset = 0;
  const std::string input = "a,b\na,\"b\"\n";
  CsvReader reader([&](char* buffer, size_t capacity) -> long {
    const size_t n = std::min(capacity, input.size() - offset);
    std::memcpy(buffer, input.data() + offset, n);
    offset += n;
    return static_cast<long>(n);
  });
  CsvRecord record;
  ASSERT_EQ(reader.next(&record), CsvReader::Result::kRecord);
  EXPECT_FALSE(record.quoted);
  ASSERT_EQ(reader.next(&record), CsvReader::Result::kRecord);
  EXPECT_TRUE(record.quoted);
  EXPECT_EQ(reader.next(&record), CsvReader::Result::kEnd);
}

// Fields are zero-terminated in place, the way strtod reads them.
TEST(CsvReader, FieldsAreZeroTerminated) {
  const std::string input = "12.5,x\n";
  size_t offset = 0;
  CsvReader reader([&](char* buffer, size_t capacity) -> long {
    const size_t n = std::min(capacity, input.size() - offset);
    std::memcpy(buffer, input.data() + offset, n);
    offset += n;
    return static_cast<long>(n);
  });
  CsvRecord record;
  ASSERT_EQ(reader.next(&record), CsvReader::Result::kRecord);
  EXPECT_STREQ(record.c_str(0), "12.5");
  EXPECT_STREQ(record.c_str(1), "x");
}

// A record may hold kMaxRecordBytes bytes (its fields' contents and one
// byte per field); beyond that it is reported, its rest is read and
// dropped, and the next record is read as usual.
TEST(CsvReader, RecordsLongerThanTheCapAreReportedAndSkipped) {
  // The two lengths sit on either side of the limit: cap - 1 characters plus one byte for the
  // field is exactly cap, and one more character exceeds it. The cap commas make cap + 1 empty
  // fields, which exceed it through the per-field bytes alone.
  const size_t cap = CsvReader::kMaxRecordBytes;
  const std::string longest(cap - 1, 'x');
  const std::string too_long(cap, 'x');
  const std::string many_fields(cap, ',');
  const std::string quoted_long = "\"" + std::string(cap + 10, '\n') + "\"";
  expect_records(longest + "\n" + too_long + "\nb\n" + many_fields + "\n" + quoted_long + ",c\nd",
                 {{1, kOk, {longest}},
                  {2, CsvError::kRecordTooLong, {}},
                  {3, kOk, {"b"}},
                  {4, CsvError::kRecordTooLong, {}},
                  {5, CsvError::kRecordTooLong, {}},
                  {5 + cap + 10 + 1, kOk, {"d"}}},
                 {7, CsvReader::kBufferBytes});
}

TEST(CsvReader, AReadErrorEndsTheReading) {
  int calls = 0;
  // The first read delivers a whole record and the start of another, and the next one fails. At a
  // normal end of input the trailing c would be a record; after a failure it is discarded, and
  // asking again repeats the error.
  CsvReader reader([&](char* buffer, size_t) -> long {
    if (++calls == 1) {
      std::memcpy(buffer, "a,b\nc", 5);
      return 5;
    }
    return -1;
  });
  CsvRecord record;
  ASSERT_EQ(reader.next(&record), CsvReader::Result::kRecord);
  EXPECT_EQ(record.field(1), "b");
  EXPECT_EQ(reader.next(&record), CsvReader::Result::kReadError) << "the record cut short is lost";
  EXPECT_EQ(reader.next(&record), CsvReader::Result::kReadError);
}

}  // namespace
