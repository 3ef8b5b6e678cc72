/*
 * Checks the conversion of a line-based schema file into the attributetypes and objectclasses
 * descriptions that a directory server takes. convert() runs the reader over a text in memory and
 * collects the definitions, the messages and the final result, which a table compares row by row.
 * The remaining tests call the helpers for names, standard definitions, syntaxes and blanks
 * directly, without a reader.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directory/schema_definition.h"
#include "directory/schema_file_reader.h"
#include "directory/schema_updater.h"
#include "foundation/install_info.h"

namespace {

// The OID that the keyword "cis" has to turn into.
const std::string kCis = "1.3.6.1.4.1.1466.115.121.1.15";

struct Converted {
    std::vector<std::string> definitions;  ///< "kind|name|text"
    int last = 0;                          ///< the reader's last result
    std::string messages;
};

// Both streams live in memory: input reads from text, and messages grows a buffer that
// open_memstream allocates.
Converted convert(const std::string& text) {
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    char* buffer = nullptr;
    size_t size = 0;
    FILE* messages = open_memstream(&buffer, &size);
    Converted converted;
    SchemaFileReader reader(input, messages);
    SchemaDefinition definition;
    // A result of 1 means that a definition was filled in. Any other ends the loop and is kept: 0
    // for the end of the text, -1 for a line that stopped the file. The one definition object is
    // filled anew in each round, so its parts are copied out at once.
    while ((converted.last = reader.next(definition)) == 1) {
        converted.definitions.push_back(definition.kind + "|" + definition.name + "|" + definition.text);
    }
    std::fclose(input);
    // The buffer and its size are reliable only after a flush or close, so the stream is closed
    // before the text is copied. The buffer then has to be released with free.
    std::fclose(messages);
    converted.messages.assign(buffer, size);
    std::free(buffer);
    return converted;
}

// Definitions hold what was read before the end, so a row that expects -1 can still list some. The
// order is that of the file.
struct LineCase {
    const char* what;
    std::string text;
    std::vector<std::string> definitions;
    int last;
    std::string messages;
};

class SchemaLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SchemaLines, BecomeDescriptions) {
    Converted converted = convert(GetParam().text);
    EXPECT_EQ(converted.definitions, GetParam().definitions) << GetParam().what;
    EXPECT_EQ(converted.last, GetParam().last) << GetParam().what;
    EXPECT_EQ(converted.messages, GetParam().messages) << GetParam().what;
}

// An attribute line holds the keyword, a name, possible aliases, an OID, a syntax and possibly
// SINGLE. Positions count from 0, so with "attribute vrA a1 a2 1.2 dn" the aliases are 2 to 3, as
// the message says. "1..2" is no dotted number and becomes "vrX-oid". After an error nothing more
// is read: vrC is kept, vrE is not reached. In an object class the lists under requires and allows
// may span lines, commas turn into dollar signs, a comment line does not break the list, and the
// blank line ends the block.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemaLines,
    ::testing::Values(
        LineCase{"name-oid and cis; the syntax OID goes unquoted, as the directory server needs",
                 "attribute vrColor vrColor-oid cis\n",
                 {"attributetypes|vrColor|( vrColor-oid NAME 'vrColor' SYNTAX " + kCis + " )"}, 0, ""},
        LineCase{"a dotted numeric OID stays; SINGLE in capitals; tabs and runs of blanks",
                 "  Attribute\tvrSize   1.2.3.4 INT SINGLE  \n",
                 {"attributetypes|vrSize|( 1.2.3.4 NAME 'vrSize' SYNTAX 1.3.6.1.4.1.1466.115.121.1.27 "
                  "SINGLE-VALUE  )"},
                 0, ""},
        LineCase{"an unknown syntax is written unchanged; a bad OID becomes name-oid",
                 "attribute vrX 1..2 1.3.6.1.4.1.1466.115.121.1.40\n",
                 {"attributetypes|vrX|( vrX-oid NAME 'vrX' SYNTAX 1.3.6.1.4.1.1466.115.121.1.40 )"}, 0, ""},
        LineCase{"two aliases are announced and left out", "attribute vrA a1 a2 1.2 dn\n",
                 {"attributetypes|vrA|( 1.2 NAME 'vrA' SYNTAX 1.3.6.1.4.1.1466.115.121.1.12 )"}, 0,
                 "Multi alias ???? (2-3) : attribute vrA a1 a2 1.2 dn\n"},
        LineCase{"comments, blank lines, other lines and an 'attributes' line are skipped",
                 "# a comment\n\n\t\nsomething else\nattributes vrB 1.2 cis\nattribute vrC 1.3 ces\n",
                 {"attributetypes|vrC|( 1.3 NAME 'vrC' SYNTAX 1.3.6.1.4.1.1466.115.121.1.26 )"}, 0, ""},
        LineCase{"a keyword and a name alone stop the file after what came before",
                 "attribute vrC 1.3 ces\nattribute vrD\nattribute vrE 1.4 cis\n",
                 {"attributetypes|vrC|( 1.3 NAME 'vrC' SYNTAX 1.3.6.1.4.1.1466.115.121.1.26 )"}, -1,
                 "Parsing error on line: attribute vrD\n"},
        LineCase{"eleven tokens stop the file", "attribute n a b c d e f g 1.2 cis\n", {}, -1,
                 "Too much element to define attribute\n"},
        LineCase{"an object class whose requires span three lines",
                 "objectclass vrWidget\n"
                 "    oid 1.2.9\n"
                 "    superior top\n"
                 "    requires\n"
                 "        objectClass,\n"
                 "# inside\n"
                 "        cn,\n"
                 "        vrColor\n"
                 "    allows\n"
                 "        description, vrSize\n"
                 "\n"
                 "attribute vrAfter 1.5 bin\n",
                 {"objectclasses|vrWidget|( 1.2.9 NAME 'vrWidget' SUP 'top' MUST ( objectClass $ cn $ vrColor ) "
                  "MAY ( description $ vrSize ) )",
                  "attributetypes|vrAfter|( 1.5 NAME 'vrAfter' SYNTAX 1.3.6.1.4.1.1466.115.121.1.5 )"},
                 0, ""},
        LineCase{"an object class without oid gets name-oid; a block may end the file",
                 "ObjectClass vrBare\n  allows cn", {"objectclasses|vrBare|( vrBare-oid NAME 'vrBare' MAY ( cn ) )"},
                 0, ""}));

TEST(SchemaDefinitions, NamesStandardsAndSyntaxes) {
    // The name is the word after NAME, up to the next blank, without its quotes. A list of names
    // therefore gives "(", and 'last' with the parenthesis right behind it gives null. The caller
    // releases the result with free.
    char* name = schemaDefinitionName("( 2.5.4.3 NAME 'cn' SUP name )");
    EXPECT_STREQ(name, "cn");
    std::free(name);
    name = schemaDefinitionName("( 1.2 NAME ( 'sn' 'surname' ) )");
    EXPECT_STREQ(name, "(");
    std::free(name);
    EXPECT_EQ(schemaDefinitionName("( 1.2 NAME 'last')"), nullptr);
    EXPECT_EQ(schemaDefinitionName("( 1.2 )"), nullptr);

    // The description has to be one of the two standard texts, and an origin of 'user defined'
    // overrules it. An origin that names an RFC is not enough without that description.
    EXPECT_EQ(isStandardDefinition("( 1.2 NAME 'a' DESC 'Standard Attribute' )"), 1);
    EXPECT_EQ(isStandardDefinition("( 1.2 NAME 'a' DESC 'Standard ObjectClass' )"), 1);
    EXPECT_EQ(isStandardDefinition("( 1.2 NAME 'a' DESC 'Standard Attribute' X-ORIGIN 'user defined' )"), 0);
    EXPECT_EQ(isStandardDefinition("( 1.2 NAME 'a' X-ORIGIN 'RFC 4519' )"), 0);

    // Syntax names are matched in any case, and an unknown one gives null, not an empty text.
    EXPECT_STREQ(syntaxToOid("TELEPHONE"), "1.3.6.1.4.1.1466.115.121.1.50");
    EXPECT_EQ(syntaxToOid("nosuch"), nullptr);
    InstallInfo fields;
    std::string out = "old";
    // The result tells whether the kind is known, not whether there was anything to convert: a
    // known kind with no fields gives 1 and clears the old text.
    EXPECT_EQ(toSchemaDefinition("matchingrules", &fields, out), 0);
    EXPECT_EQ(toSchemaDefinition("attributetypes", &fields, out), 1);
    EXPECT_EQ(out, "");
}

TEST(SchemaDefinitions, TrimsAndBlankLines) {
    // The text is a writable array because trim works in place. Mode 0 takes away the leading
    // blanks and tabs, and mode 1 those at the end. The byte 0xa0 is no blank to either, so the
    // second call stops at it and keeps the blank in front of it.
    char text[] = " \t a b \xa0\t ";
    SchemaUpdater::trim(text, 0);
    EXPECT_STREQ(text, "a b \xa0\t ");
    SchemaUpdater::trim(text, 1);
    EXPECT_STREQ(text, "a b \xa0");
    // Line ends count as blank, so a line can be tested before they are cut off. An empty line is
    // blank too, while one with the byte 0xa0 is not.
    EXPECT_EQ(SchemaUpdater::isBlankLine(" \t\r\n"), 1);
    EXPECT_EQ(SchemaUpdater::isBlankLine(""), 1);
    EXPECT_EQ(SchemaUpdater::isBlankLine(" \xa0"), 0);
}

}  // namespace
