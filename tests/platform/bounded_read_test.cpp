// The administration server's configuration readers on sparse files of a
// terabyte in a server root of nobody's.
#include "adminserv/admin_vars.h"
#include "adminserv/obj_conf.h"
#include "adminserv/server_xml.h"

#include "server_root_readers.h"
#include "support/child_process.h"
#include "support/isolation.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Far above what a reader of a bounded file takes, far below a terabyte.
constexpr long BOUNDED_RSS_KB = 512 * 1024;

std::string foundOrNull(const void* found) {
    return found ? "found" : "(null)";
}

}  // namespace

TEST(BoundedRead, EveryReaderRefusesASparseTerabyteInBoundedMemory) {
    testsupport::TempDir dir;
    ASSERT_EQ(chown(dir.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const struct {
        const char* file;
        const char* text;  ///< what the file starts with
        std::function<std::string()> read;
    } cases[] = {
        {"admserv.conf", "User: webadmin\n", [] { return foundOrNull(get_vradm_var("User")); }},
        {"obj.conf", "Object default\nNameTrans fn=pfx2dir from=/a dir=/b\n",
         [] { return foundOrNull(list_pblocks(1, "default", "NameTrans", "pfx2dir")); }},
        {"web1/server.xml", "<SERVER><VSCLASS id=\"vsclass1\"><VS id=\"vs1\" docroot=\"/d\"/></VSCLASS></SERVER>\n",
         [] { return foundOrNull(grab_docroot_from_xml("$docroot")); }},
    };
    pointReadersAt(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = dir.file(c.file);
        auto plant = [&](const char* size) {
            return testsupport::runAsNobody(
                       "mkdir -p \"$(dirname \"$1\")\" && printf '%s' \"$2\" > \"$1\" && truncate -s \"$3\" \"$1\"",
                       {path, c.text, size})
                .exitCode;
        };
        // Read when it is small: the text is what the reader looks for.
        ASSERT_EQ(plant("64K"), 0);
        testsupport::ChildResult child = testsupport::runInChild([&] { return printf("%s", c.read().c_str()) < 0; });
        EXPECT_EQ(child.out, "found");
        ASSERT_EQ(plant("1T"), 0);
        child = testsupport::runInChild([&] { return printf("%s", c.read().c_str()) < 0; });
        EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal;
        EXPECT_EQ(child.out, "(null)");
        EXPECT_LT(child.peakRssKb, BOUNDED_RSS_KB);
    }
}
