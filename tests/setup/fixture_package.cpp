/*
 * Builds a small installable package on disk, then lets a test steer the programs in it and read
 * back what they did. The constructor stages each leaf component, zips it into the package, adds
 * the pre-install programs and writes setup.inf with the descriptions that refer to them. Every
 * program is the same shell script under its own label, tied to this class only through the
 * control directory: the setters leave files there for the script to find, and record() and
 * calls() read what it wrote. A setter must run before the program it steers, and its file stays
 * in force for later runs.
 */
#include "fixture_package.h"

#include <filesystem>
#include <map>
#include <sstream>

#include <sys/stat.h>

#include "support/child_process.h"
#include "support/file_text.h"

namespace setupfixture {

namespace {

namespace fs = std::filesystem;

/// The recording program; @CONTROL@ and @LABEL@ are filled in.
const char* const kRecorder = R"sh(#!/bin/sh
control='@CONTROL@'
label='@LABEL@'
echo "$label" >> "$control/calls"
file=
previous=
for argument in "$@"; do
  if [ "$previous" = -f ]; then file=$argument; fi
  previous=$argument
done
{
  printf 'cwd=%s\n' "$(pwd)"
  for argument in "$@"; do printf 'arg=%s\n' "$argument"; done
  if [ -n "$file" ]; then
    printf 'mode=%s\n' "$(stat -c %a "$file")"
    printf 'content<<\n'
    cat "$file"
    printf '>>content\n'
  fi
  printf 'ignored=%s\n' "$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)"
} > "$control/$label.record"
if [ -n "$file" ]; then
  if [ -f "$control/$label.append" ]; then cat "$control/$label.append" >> "$file"; fi
  if [ -f "$control/$label.sed" ]; then sed -i -f "$control/$label.sed" "$file"; fi
  if [ -f "$control/$label.sh" ]; then sh "$control/$label.sh" "$file"; fi
fi
variable=FIXTURE_EXIT_$(echo "$label" | tr - _)
eval "code=\${$variable:-0}"
if [ -f "$control/$label.exit" ]; then code=$(cat "$control/$label.exit"); fi
if [ "$code" = signal ]; then kill -TERM $$; fi
case "$code" in
  signal-parent-*) kill -"${code#signal-parent-}" $PPID; sleep 2; code=0;;
esac
exit "$code"
)sh";

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text does not loop. The searched text must not be empty, since it would then match at every
// position.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Missing parent directories are made first. The chmod afterwards gives the exact mode, which the
// process's umask could otherwise narrow.
void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    fs::create_directories(fs::path(path).parent_path());
    testsupport::writeFile(path, text);
    chmod(path.c_str(), mode);
}

// Both values land inside single quotes in the script, so neither may contain a single quote. The
// mode is 0755 because the result is run as a program.
void writeRecorder(const std::string& path, const std::string& control, const std::string& label) {
    writeFile(path, replaced(replaced(kRecorder, "@CONTROL@", control), "@LABEL@", label), 0755);
}

/// Zips everything below staging (empty directories included) into archive; zip's
/// complaint when it fails.
std::string zipTree(const std::string& staging, const std::string& archive) {
    // The paths travel as $1 and $2 (the second "sh" becomes $0), so the shell does not split or
    // expand them. Because of the cd, members are named relative to staging, and a relative
    // archive path would be looked up below staging.
    fs::create_directories(fs::path(archive).parent_path());
    testsupport::ChildResult zipped =
        testsupport::runCommand({"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" .", "sh", staging, archive});
    return zipped.exitCode == 0 ? std::string() : "zip " + archive + ": " + zipped.err;
}

// The nickname names the archive and programs; sourcePath is the directory below package/ that
// holds them. They differ for webcore and webdocs, which share "web".
struct Leaf {
    const char* nickname;
    const char* sourcePath;
    std::map<std::string, std::string> files;  ///< archive member -> content
};

}  // namespace

// The initializers come first because archive() and the recorders written below already use
// package_ and control_.
FixturePackage::FixturePackage(const std::string& directory, const PackageLayout& layout)
    : package_(directory + "/package"), control_(directory + "/control") {
    fs::create_directories(control_);
    const Leaf leaves[] = {
        {"base", "base", {{"uninstall", "#!/bin/sh\nexit 0\n"}, {"startconsole", "#!/bin/sh\nexit 0\n"}, {"empty", ""}}},
        {"webcore", "web", {{"web/conf/web.conf", "port 80\n"}, {"web/bin/webcore.txt", "core\n"}}},
        {"webdocs", "web", {{"web/docs/index.html", "<p>index</p>\n"}, {"web/docs/keep.html", "<p>kept</p>\n"}}},
        {"tools", "tools", {{"tools/tool.txt", "tool\n"}}},
    };
    for (const Leaf& leaf : leaves) {
        std::string nickname = leaf.nickname;
        std::string staging = directory + "/staging/" + nickname;
        for (const auto& [member, content] : leaf.files) {
            // Only these two members are programs; the others are plain data and get 0644.
            writeFile(staging + "/" + member, content, member == "startconsole" || member == "uninstall" ? 0755 : 0644);
        }
        writeRecorder(staging + "/bin/post-" + nickname + ".sh", control_, "post-" + nickname);
        if (nickname == "base") {
            // Nothing is put into logs/, so the archive has to carry an entry for the directory
            // itself.
            fs::create_directories(staging + "/logs");
            writeRecorder(staging + "/bin/start-base.sh", control_, "start-base");
        }
        // A failed zip does not stop the loop; the complaints of all leaves add up in error_,
        // which stays empty when every archive was made.
        error_ += zipTree(staging, archive(nickname));
        // The pre-install program lies beside the archive rather than in it, so it can run before
        // anything is unpacked.
        writeRecorder(package_ + "/" + leaf.sourcePath + "/pre-" + nickname + ".sh", control_, "pre-" + nickname);
    }
    fs::remove_all(directory + "/staging");

    // Gives a path relative to package/, used both as the ComponentInfoFile value and as the place
    // to write, so the two cannot drift apart. For "web" it is web/web.inf, or
    // descriptions/web-description.inf with descriptionsElsewhere.
    auto descriptionPath = [&](const std::string& nickname) {
        return layout.descriptionsElsewhere ? "descriptions/" + nickname + "-description.inf"
                                            : nickname + "/" + nickname + ".inf";
    };
    auto programs = [](const std::string& nickname) {
        return "PreInstall = pre-" + nickname + ".sh\nPostInstall = bin/post-" + nickname + ".sh\n";
    };
    writeFile(package_ + "/setup.inf",
              "[General]\nName = Orvane Fixture Suite\nVendor = Orvane\nComponents = base, web, tools\n"
              "[base]\nComponentInfoFile = " + descriptionPath("base") + "\n"
              "[web]\nComponentInfoFile = " + descriptionPath("web") + "\n"
              "[tools]\nComponentInfoFile = " + descriptionPath("tools") + "\n");
    writeFile(package_ + "/" + descriptionPath("base"),
              "[General]\nName = Fixture Base\nNickName = base\nVersion = 4.2\nVendor = Orvane\n"
              "BuildNumber = 20261217\nRevision = r1\nSecurity = domestic\nLdapSchemaVersion = 7\n"
              "Visible = False\nMandatory = True\nChecked = True\nUseLDAP = True\n"
              "SourcePath = base\nArchive = base.zip\nStartProgram = bin/start-base.sh\n" + programs("base"));
    // The web section names no archive of its own; its two sub-sections do. webcore depends on
    // webdocs, which is listed after it, so a dependency can point forward.
    writeFile(package_ + "/" + descriptionPath("web"),
              "[General]\nName = Fixture Web Server\nNickName = web\nVersion = 4.2\nVendor = Orvane\n"
              "Visible = True\nChecked = True\nComponents = webcore, webdocs\n"
              "[webcore]\nName = Fixture Web Core\nNickName = webcore\nVersion = 4.2\nVendor = Orvane\n"
              "BuildNumber = 20261217\nVisible = False\nMandatory = True\nChecked = True\nUseLDAP = True\n"
              "Dependencies = webdocs\nSourcePath = web\nArchive = webcore.zip\n" + programs("webcore") +
              "[webdocs]\nName = Fixture Web Documents\nNickName = webdocs\nVersion = 4.2\nVendor = Orvane\n"
              "Visible = True\nChecked = True\nSourcePath = web\nArchive = webdocs.zip\n"
              "KeepFiles = web/docs/keep.html\n" + programs("webdocs"));
    // The dependency crosses into another component: tools needs webcore, which in turn needs
    // webdocs.
    writeFile(package_ + "/" + descriptionPath("tools"),
              "[General]\nName = Fixture Tools\nNickName = tools\nVersion = 4.2\nVendor = Orvane\n"
              "Visible = True\nChecked = True\nDependencies = webcore\n"
              "SourcePath = tools\nArchive = tools.zip\n" + programs("tools"));
}

// The script reads this file after the environment variable, so it wins over FIXTURE_EXIT_*. It
// applies with or without an -f file.
void FixturePackage::setExit(const std::string& label, const std::string& code) const {
    testsupport::writeFile(control_ + "/" + label + ".exit", code);
}

// The script records the file's content before it appends, so record() shows the file as the
// program received it.
void FixturePackage::appendToCache(const std::string& label, const std::string& text) const {
    testsupport::writeFile(control_ + "/" + label + ".append", text);
}

// Applied after the appended text, which the sed script therefore sees too.
void FixturePackage::editCache(const std::string& label, const std::string& sedScript) const {
    testsupport::writeFile(control_ + "/" + label + ".sed", sedScript);
}

void FixturePackage::runOnCache(const std::string& label, const std::string& shellScript) const {
    testsupport::writeFile(control_ + "/" + label + ".sh", shellScript);
}

// Each run overwrites the record, so an earlier run of the same label is lost; calls() still
// counts both.
std::string FixturePackage::record(const std::string& label) const {
    return testsupport::readFile(control_ + "/" + label + ".record");
}

std::vector<std::string> FixturePackage::calls() const {
    std::vector<std::string> labels;
    std::istringstream lines(testsupport::readFile(control_ + "/calls"));
    for (std::string line; std::getline(lines, line);) {
        labels.push_back(line);
    }
    return labels;
}

// Must agree with the sourcePath values in the constructor, which writes the archives through this
// method. "webdocs" gives web/webdocs.zip, "tools" gives tools/tools.zip.
std::string FixturePackage::archive(const std::string& nickname) const {
    const char* sourcePath = nickname == "webcore" || nickname == "webdocs" ? "web" : nickname.c_str();
    return package_ + "/" + sourcePath + "/" + nickname + ".zip";
}

}  // namespace setupfixture
