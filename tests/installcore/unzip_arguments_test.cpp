/*
 * Checks which argument vectors parseUnzipArguments turns into a command, either an extraction
 * with archive and target directory or a listing with an archive alone. The local parse builds an
 * argc and argv as main would get them, and a refused vector comes back as an empty optional.
 */
#include "installcore/unzip_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::optional<UnzipCommand> parse(std::vector<const char*> args) {
    // The parser is given a program name in first place, so the empty case {} arrives as argc 1.
    // args is a copy, and the caller's list stays as it was.
    args.insert(args.begin(), "setup");
    return parseUnzipArguments(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(UnzipArguments, AcceptsTheExtractionVectorInAnyOrder) {
    for (auto args : {std::vector<const char*>{"-o", "-qq", "a.zip", "-d", "/srv/root"},
                      std::vector<const char*>{"a.zip", "-d", "/srv/root", "-qq", "-o"}}) {
        auto command = parse(args);
        // An empty optional must end the test here, since the lines below dereference it.
        ASSERT_TRUE(command);
        EXPECT_EQ(command->action, UnzipCommand::Action::extract);
        EXPECT_EQ(command->archive, "a.zip");
        EXPECT_EQ(command->targetDirectory, "/srv/root");
    }
}

TEST(UnzipArguments, AcceptsTheListingVector) {
    auto command = parse({"-l", "dir/a.zip"});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->action, UnzipCommand::Action::list);
    EXPECT_EQ(command->archive, "dir/a.zip");
}

TEST(UnzipArguments, RefusesEverythingElse) {
    const std::vector<std::vector<const char*>> refused = {
        {},
        {"-l"},
        {"-o", "-qq", "a.zip"},                      // no target
        {"-qq", "a.zip", "-d", "t"},                 // would have to ask before overwriting
        {"-o", "a.zip", "-d", "t"},                  // not quiet
        {"-o", "-qq", "a.zip", "-d"},                // -d without a directory
        {"-o", "-qq", "a.zip", "-d", ""},
        {"-o", "-qq", "a.zip", "b.zip", "-d", "t"},  // member selections are not supported
        {"-l", "a.zip", "-d", "t"},
        {"-l", "-o", "a.zip"},
        {"-o", "-o", "-qq", "a.zip", "-d", "t"},
        {"-x", "a.zip"},
        {"-q", "-o", "a.zip", "-d", "t"},
    };
    for (const auto& args : refused) {
        EXPECT_FALSE(parse(args)) << args.size() << " arguments";
    }
}
