// A small installable package for the tests of setup, uninstall and web-preinstall.
//
// FixturePackage writes, below a directory of the test's:
//   package/            the source directory: setup.inf, one description per component,
//                       real ZIP archives (made by `zip`) and the pre-install programs
//   control/            what the component programs read and write (below)
//
// The package's components, in setup.inf order:
//   base   hidden, mandatory, UseLDAP. Archive base.zip: "uninstall" (the uninstall
//          program's place), "startconsole", the empty file "empty", the empty
//          directory "logs/", and bin/post-base.sh, bin/start-base.sh (its StartProgram).
//   web    two sub-components: webcore (hidden, mandatory, UseLDAP, depends on webdocs,
//          web/conf/web.conf, web/bin/webcore.txt) and webdocs (visible, checked,
//          web/docs/index.html and web/docs/keep.html, which "KeepFiles" names).
//   tools  visible, depends on webcore; tools/tool.txt.
// Every leaf has a pre-install program "pre-<nick>.sh" in its source directory and a
// post-install program "bin/post-<nick>.sh" that its archive installs.
//
// Every program is the same recording shell script under its own label ("pre-base",
// "post-webcore", "start-base", ...). When it runs it
//   - appends its label to control/calls (the order of the runs);
//   - writes control/<label>.record: "cwd=<working directory>", an "arg=<argument>" line
//     per argument, for the file after -f, "mode=<octal mode>" and its content between
//     the lines "content<<" and ">>content", and last "ignored=<its SigIgn mask>";
//   - edits that file: control/<label>.append is appended to it, control/<label>.sed is
//     applied to it with `sed -i -f`, then control/<label>.sh runs with its path as $1;
//   - exits with the code in control/<label>.exit, else in the environment variable
//     FIXTURE_EXIT_<label with "-" as "_"> (FIXTURE_EXIT_pre_base), else 0; the word
//     "signal" in place of a code makes it kill itself with SIGTERM, "signal-parent-<NAME>"
//     sends SIG<NAME> to the program that started it and goes on running for 2 s.
#pragma once

#include <string>
#include <vector>

namespace setupfixture {

struct PackageLayout {
    /// The descriptions at descriptions/<nick>-description.inf in place of <nick>/<nick>.inf.
    bool descriptionsElsewhere = false;
};

class FixturePackage {
public:
    /// Writes the package and the control directory below directory (which must exist).
    explicit FixturePackage(const std::string& directory, const PackageLayout& layout = {});

    /// Empty, or why the package could not be made.
    const std::string& error() const { return error_; }
    /// The package's source directory.
    const std::string& path() const { return package_; }
    const std::string& controlDirectory() const { return control_; }

    /// The program's exit: a number, "signal" or "signal-parent-<NAME>".
    void setExit(const std::string& label, const std::string& code) const;
    /// Text the program appends to its -f file.
    void appendToCache(const std::string& label, const std::string& text) const;
    /// A sed script the program applies to its -f file.
    void editCache(const std::string& label, const std::string& sedScript) const;
    /// A shell script the program runs last, with its -f file as $1.
    void runOnCache(const std::string& label, const std::string& shellScript) const;

    /// What the program recorded on its last run; empty when it never ran.
    std::string record(const std::string& label) const;
    /// The labels of the programs that ran, in order.
    std::vector<std::string> calls() const;
    /// The archive's path in the package (base.zip, webcore.zip, webdocs.zip, tools.zip).
    std::string archive(const std::string& nickname) const;

private:
    std::string package_;
    std::string control_;
    std::string error_;
};

}  // namespace setupfixture
