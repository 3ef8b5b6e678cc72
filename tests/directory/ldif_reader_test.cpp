/*
 * Feeds LDIF text to the reader and compares the records that come out, with their attributes in
 * order. The table tests go through readAll, which reads from memory until the reader reports no
 * further record. The last test uses a real file instead, because open() behaves differently: it
 * reads the first record itself.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "directory/ldif_reader.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using Values = std::vector<std::string>;
using Record = std::vector<std::pair<std::string, Values>>;

/// Every record of the text, each attribute with its values; a malformed record shows as "!".
std::vector<Record> readAll(const std::string& text) {
    // The stream reads straight from the string's memory, so text has to live until the loop is
    // done. The cast is harmless because mode "r" does not write.
    FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    LdifReader reader(stream);
    std::vector<Record> records;
    while (reader.nextRecord() == 0) {
        Record record;
        for (const LdifRecord::Attribute& attribute : reader.record().attributes()) {
            record.emplace_back(attribute.name, attribute.values);
        }
        // The mark is added after the attributes, so a malformed record still shows what was read
        // from it.
        if (reader.record().malformed()) {
            record.emplace_back("!", Values{});
        }
        records.push_back(record);
    }
    return records;
}

// The sentence in what is printed when a row fails; it names the rule that the row stands for.
struct ReaderCase {
    const char* what;
    std::string text;
    std::vector<Record> records;
};

class LdifReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LdifReaderTable, ReadsTheRecords) {
    EXPECT_EQ(readAll(GetParam().text), GetParam().records) << GetParam().what;
}

// Continuation lines lose one blank each: "one", " two" and "  three" give "onetwo three". For
// base64 the lines are joined first and decoded afterwards, which gives "Hello, world" from two
// lines. The value with a zero byte is built with its length of 3, since a plain literal would end
// after the "a". A value that does not decode is left out and marks its record, but the next
// record is read as usual. A line with only a carriage return ends a record, although the same
// character stays when it follows a value.
INSTANTIATE_TEST_SUITE_P(
    Lines, LdifReaderTable,
    ::testing::Values(
        ReaderCase{"two records; a line that begins with a tab is no continuation; names trimmed, values lose leading blanks only",
                   "dn: cn=a\n\tcn\t:  a \n\n\ndn: cn=b\ncn: b\n",
                   {{{"dn", {"cn=a"}}, {"cn", {"a "}}}, {{"dn", {"cn=b"}}, {"cn", {"b"}}}}},
        ReaderCase{"a value over three lines loses exactly one blank of each continuation",
                   "dn: cn=a\ndescription: one\n two\n  three\n",
                   {{{"dn", {"cn=a"}}, {"description", {"onetwo three"}}}}},
        ReaderCase{"a repeated value in any case is kept once; an empty value is not stored",
                   "dn: cn=a\nou: Sales\nou: SALES\nou: other\nmail:\n",
                   {{{"dn", {"cn=a"}}, {"ou", {"Sales", "other"}}}}},
        ReaderCase{"comments anywhere, blank lines before a record, a line without a colon",
                   "# head\n\n \t\ndn: cn=a\n# inside\nno colon here\ncn: a\n",
                   {{{"dn", {"cn=a"}}, {"cn", {"a"}}}}},
        ReaderCase{"a final line without a newline keeps its last character",
                   "dn: cn=a\ncn: abc", {{{"dn", {"cn=a"}}, {"cn", {"abc"}}}}},
        ReaderCase{"a carriage return stays in the value; a line of only white space ends the record",
                   "dn: cn=a\r\n\r\ndn: cn=b\n",
                   {{{"dn", {"cn=a\r"}}}, {{"dn", {"cn=b"}}}}},
        ReaderCase{"base64 values are decoded, also when continued",
                   "dn:: Y249YQ==\ndescription:: YQBi\nsn:: SGVsbG8s\n IHdvcmxk\n",
                   {{{"dn", {"cn=a"}}, {"description", {std::string("a\0b", 3)}}, {"sn", {"Hello, world"}}}}},
        ReaderCase{"a base64 value that does not decode marks the record",
                   "dn: cn=a\ncn:: not*base64\n\ndn: cn=b\n",
                   {{{"dn", {"cn=a"}}, {"!", {}}}, {{"dn", {"cn=b"}}}}},
        ReaderCase{"a continuation without an attribute is ignored; changetype and version are attributes",
                   " lost\nversion: 1\n\ndn: cn=a\nchangetype: add\n",
                   {{{"version", {"1"}}}, {{"dn", {"cn=a"}}, {"changetype", {"add"}}}}},
        ReaderCase{"a file of comments and blank lines holds no record", "# only\n\n\n", {}}));

TEST(LdifReader, OpenReadsTheFirstRecordAndLongLinesWhole) {
    testsupport::TempDir dir;
    // At 20000 characters the value is far longer than a usual line buffer, so a reader that took
    // lines in fixed pieces would cut it or split it.
    std::string longValue(20000, 'x');
    ASSERT_TRUE(testsupport::writeFile(dir.file("a.ldif"), "dn: cn=a\ndescription: " + longValue + "\n\ndn: cn=b\n"));
    LdifReader reader;
    // A reader without a file reports the end at once. The two failed calls to open() must leave
    // it in a state from which the third can still succeed.
    EXPECT_EQ(reader.nextRecord(), -1);
    EXPECT_EQ(reader.open(nullptr), -1);
    EXPECT_EQ(reader.open(dir.file("missing.ldif").c_str()), -1);
    ASSERT_EQ(reader.open(dir.file("a.ldif").c_str()), 0);
    // open() has already read cn=a, so record() is valid here and calling nextRecord() first would
    // skip it. Names are found in any case. The pointer is asserted because the next line follows
    // it.
    ASSERT_NE(reader.record().find("DESCRIPTION"), nullptr);
    EXPECT_EQ(reader.record().find("description")->values, Values{longValue});
    ASSERT_EQ(reader.nextRecord(), 0);
    EXPECT_EQ(reader.record().find("dn")->values, Values{"cn=b"});
    // At the end the record is emptied, so cn=b cannot be taken for a further record.
    EXPECT_EQ(reader.nextRecord(), -1);
    EXPECT_TRUE(reader.record().attributes().empty());
}

}  // namespace
