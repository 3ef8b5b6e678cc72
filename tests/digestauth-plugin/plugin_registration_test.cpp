// Registration of the operation with the host.
#include "digestauth-plugin/plugin_registration.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "digestauth-plugin/digest_operation.h"
#include "fake_slapi_host.h"

namespace {

using fakehost::host;

class PluginRegistration : public ::testing::Test {
protected:
    // The host is shared by the whole process, so what an earlier test logged or switched on must
    // go, whereas block is new for each test.
    void SetUp() override { fakehost::resetHost(); }
    fakehost::Block block;
};

TEST_F(PluginRegistration, RegistersTheHandlerUnderTheFirstArgument) {
    char* arguments[] = {const_cast<char*>("1.3.6.1.4.1.32473.9.101"), nullptr};
    block.setPointer(SLAPI_PLUGIN_ARGV, arguments);
    ASSERT_EQ(digestauth_ext_init(block.get()), 0);

    EXPECT_STREQ(static_cast<char*>(block.pointer(SLAPI_PLUGIN_VERSION)), "01");
    // Read after digestauth_ext_init has returned, so the description has to outlive that call.
    auto* description = static_cast<Slapi_PluginDesc*>(block.pointer(SLAPI_PLUGIN_DESCRIPTION));
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->spd_id, "digestauth_ext");
    EXPECT_STREQ(description->spd_vendor, "Tarvik");
    EXPECT_STREQ(description->spd_version, "5.0");
    EXPECT_STREQ(description->spd_description, "Digest Authentication extended operation plugin");
    EXPECT_EQ(block.pointer(SLAPI_PLUGIN_EXT_OP_FN), reinterpret_cast<void*>(digestauth_ext));
    auto** oids = static_cast<char**>(block.pointer(SLAPI_PLUGIN_EXT_OP_OIDLIST));
    ASSERT_NE(oids, nullptr);
    EXPECT_STREQ(oids[0], "1.3.6.1.4.1.32473.9.101");
    EXPECT_NE(oids[0], arguments[0]) << "the list keeps a copy";
    EXPECT_EQ(oids[1], nullptr);
    // Comparing the whole log also proves that nothing else was logged; slapi_log_error puts the
    // level, 14, in front.
    EXPECT_EQ(host().log,
              std::vector<std::string>{"14 digestauth_ext: Registering plug-in for extended op 1.3.6.1.4.1.32473.9.101.\n"});
    // The copied OID goes before the list, which holds the only pointer to it used here.
    slapi_ch_free(reinterpret_cast<void**>(&oids[0]));
    slapi_ch_free(reinterpret_cast<void**>(&oids));
}

TEST_F(PluginRegistration, Failures) {
    char* noArguments[] = {nullptr};
    char* arguments[] = {const_cast<char*>("1.2.3"), nullptr};
    const struct {
        char** argv;
        int unreadable;
        int unsettable;
        const char* logLine;
    } cases[] = {
        {arguments, SLAPI_PLUGIN_ARGV, 0, "Could not get argv\n"},
        {nullptr, 0, 0, "OID is missing"},
        {noArguments, 0, 0, "OID is missing"},
        {arguments, 0, SLAPI_PLUGIN_VERSION, "Failed to set plug-in version, function, and OID.\n"},
        {arguments, 0, SLAPI_PLUGIN_EXT_OP_OIDLIST, "Failed to set plug-in version, function, and OID.\n"},
    };
    for (const auto& c : cases) {
        fakehost::resetHost();
        // A 0 in the table enters the set as parameter number 0 and so affects that number alone.
        host().unreadable = {c.unreadable};
        host().unsettable = {c.unsettable};
        // Writes to the block directly, past the unsettable check. The block is shared by the
        // cases and resetHost does not clear it, so argv is replaced each time.
        block.setPointer(SLAPI_PLUGIN_ARGV, c.argv);
        EXPECT_EQ(digestauth_ext_init(block.get()), -1);
        // back() needs at least one line, so each failure has to log, and its message must come
        // last.
        EXPECT_EQ(host().log.back(), std::string("14 digestauth_ext: ") + c.logLine);
    }
}

}  // namespace
