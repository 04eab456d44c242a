// Paths and interruptions that must never cost a modder a file: commands
// pointed at their own inputs, at devices, pipes and folders, names that
// would break a line of the written file, percentages that overflow, and
// runs that are interrupted or stopped by a limit while they write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spawn.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "formats/ams/ams_writer.h"
#include "support/cli_runner.h"
#include "support/mesh_generator.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::quote;
using test::runCli;

// Big files by size and hash, so that a failure message stays readable.
std::string summary(const std::string& bytes) {
    // Files under 4096 bytes are kept verbatim; larger ones shrink to size and std::hash, so a
    // 5000-byte file becomes "<5000 bytes, hash N>". Equal contents still give equal summaries, so
    // comparing two snapshots still compares contents.
    if (bytes.size() < 4096) return bytes;
    return "<" + std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes)) + ">";
}

// Every name in the folder with what it is: the bytes of a regular file, the
// target of a link, or the kind of anything else (reading a pipe would block).
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // Only the folder's own entries are listed, not those of its subfolders, so files inside a
    // subfolder such as "hard" or "sub" are recorded only as a directory kind.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // stderr.txt is left out, so a file by that name may change between two snapshots without
        // counting as a difference.
        if (name == "stderr.txt") continue;
        // symlink_status does not follow links. A link to /dev/zero, or a loop of links, is
        // therefore recorded by its target text instead of being opened, which would read forever
        // or throw.
        const auto status = fs::symlink_status(entry.path());
        if (fs::is_symlink(status))
            files[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else if (fs::is_regular_file(status))
            files[name] = summary(test::readBytes(entry.path().string()));
        else
            files[name] = "<" + std::to_string(static_cast<int>(status.type())) + ">";
    }
    // Keys are file names in std::map order, so two snapshots compare equal only if they hold the
    // same names with the same descriptions.
    return files;
}

// Checks the effective user id, which decides whether mknod, mount and chown to another user can
// succeed.
bool isRoot() { return geteuid() == 0; }

// The examples, and a few names that are not files.
void prepareFolder(const test::TempDir& dir) {
    // copy_file throws if the target already exists, so this needs the empty folder that a new
    // TempDir gives.
    for (const char* name : {"character.ams", "character.wms", "character_edit.obj", "character_edit.mtl"})
        fs::copy_file(fs::path(QMC_EXAMPLES_DIR) / name, dir.path() / name);
    // Named pipes: a tool that opened one for reading or writing would block until another process
    // opened its other end.
    ASSERT_EQ(mkfifo(dir.file("fifo.ams").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.wms").c_str(), 0644), 0);
    // A relative reading through this link ends at a device that yields endless zero bytes.
    fs::create_symlink("/dev/zero", dir.path() / "zero.ams");
    // A folder with a mesh extension, for commands that must refuse to write over or read a
    // folder.
    fs::create_directory(dir.path() / "folder.ams");
    // A device node of our own, never the system's: only root may make one.
    if (isRoot()) {
        // A character device node inside the temporary folder, mode 0666. Without root the node is
        // not made, and only the case marked needsRoot uses it.
        ASSERT_EQ(mknod(dir.file("null.ams").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
}

// Indexes materials[0] and boneNames[1] unchecked, so the generated character must have at least
// one material and two bone names.
MeshRecord meshWithNames(const std::string& material, const std::string& bone) {
    MeshRecord mesh = test::generateCharacter({2, 3});
    mesh.materials[0].name = material;
    mesh.boneNames[1] = bone;
    return mesh;
}

// Each case gets a fresh folder, runs one command line and checks its exit status and a piece of
// stderr. It then requires every entry of the folder, other than those listed in writes, to be
// exactly as before.
TEST(FileSafetyCli, HostilePathsAndValuesLeaveEveryFileAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const test::TempDir&)> setUp;  // beyond prepareFolder
        std::function<std::string(const test::TempDir&)> args;
        // The expected exit status: the cases give 2 where the command line itself is refused, 1
        // where a file or value is refused, and 0 where the run succeeds.
        int status;
        // An empty text always matches, since find("") returns 0.
        const char* says;                 // on stderr
        std::vector<std::string> writes;  // files that may change or appear
        // Cases marked so are skipped when not running as root.
        bool needsRoot = false;
    };
    auto none = [](const test::TempDir&) {};
    // Shell-quoted full path of a name inside the case's folder.
    auto q = [](const test::TempDir& d, const char* name) { return quote(d.file(name)); };
    // With ".wms" or ".ams" appended the name is 250 characters long.
    const std::string longName(246, 'a');
    const Case cases[] = {
        {"from-obj of a game mesh",
         none,
         [&](auto& d) { return "from-obj " + q(d, "character.ams"); },
         1,
         "must end in .obj",
         {}},
        {"from-obj of a binary mesh beside a text one",
         none,
         [&](auto& d) { return "from-obj " + q(d, "character.wms"); },
         1,
         "must end in .obj",
         {}},
        {"from-obj onto the OBJ itself",
         none,
         [&](auto& d) { return "from-obj --output " + q(d, "character_edit.obj") + " " + q(d, "character_edit.obj"); },
         2,
         "names a Wavefront OBJ file",
         {}},
        {"from-obj onto its bone source, spelt with ./",
         none,
         [&](auto& d) {
             // The output is spelt "<folder>/./character.ams", a different string for the same
             // file as the bone source. The check must therefore compare files, not spellings.
             return "from-obj --bones " + q(d, "character.ams") + " --output " + quote(d.file(".") + "/character.ams") +
                    " " + q(d, "character_edit.obj");
         },
         1,
         "also an input",
         {}},
        {"from-obj onto a link to its radiosity source",
         [](auto& d) { fs::create_symlink("character.wms", d.path() / "link.ams"); },
         [&](auto& d) {
             // link.ams is a relative link to character.wms, so writing the output would write
             // through the link into the radiosity input.
             return "from-obj --radiosity " + q(d, "character.wms") + " --output " + q(d, "link.ams") + " " +
                    q(d, "character_edit.obj");
         },
         1,
         "also an input",
         {}},
        {"to-obj whose OBJ name links to the input",
         [](auto& d) { fs::create_symlink("character.ams", d.path() / "character.obj"); },
         [&](auto& d) { return "to-obj " + q(d, "character.ams"); },
         1,
         "also an input",
         {}},
        {"to-ams whose output is a second name of the input",
         [](auto& d) {
             // x.wms and x.ams are two names of one file. Converting x.wms to its default name
             // x.ams would overwrite the input. The snapshot sees only the "hard" folder, so the
             // status and message carry this check.
             fs::create_directory(d.path() / "hard");
             fs::copy_file(d.path() / "character.wms", d.path() / "hard/x.wms");
             fs::create_hard_link(d.path() / "hard/x.wms", d.path() / "hard/x.ams");
         },
         [&](auto& d) { return "to-ams " + quote(d.file("hard/x.wms")); },
         1,
         "also an input",
         {}},
        {"to-wms whose output is a second name of the input",
         [](auto& d) {
             // The mirror case, with x.ams as input and the hard-linked x.wms as the default
             // output.
             fs::create_directory(d.path() / "hard");
             fs::copy_file(d.path() / "character.ams", d.path() / "hard/x.ams");
             fs::create_hard_link(d.path() / "hard/x.ams", d.path() / "hard/x.wms");
         },
         [&](auto& d) { return "to-wms " + quote(d.file("hard/x.ams")); },
         1,
         "also an input",
         {}},
        {"output that is a pipe",
         none,
         [&](auto& d) { return "from-obj --output " + q(d, "fifo.ams") + " " + q(d, "character_edit.obj"); },
         1,
         "device, pipe or socket",
         {}},
        {"output that is a device",
         none,
         [&](auto& d) { return "from-obj --output " + q(d, "null.ams") + " " + q(d, "character_edit.obj"); },
         1,
         "device, pipe or socket",
         {},
         true},
        {"output that is a folder",
         none,
         [&](auto& d) { return "from-obj --output " + q(d, "folder.ams") + " " + q(d, "character_edit.obj"); },
         1,
         "folder",
         {}},
        {"info of a pipe", none, [&](auto& d) { return "info " + q(d, "fifo.ams"); }, 1, "is a pipe", {}},
        {"info of a link to /dev/zero",
         none,
         [&](auto& d) { return "info " + q(d, "zero.ams"); },
         1,
         "is a device",
         {}},
        {"to-ams of a pipe", none, [&](auto& d) { return "to-ams " + q(d, "fifo.wms"); }, 1, "is a pipe", {}},
        {"edit of a pipe", none, [&](auto& d) { return "edit --power 5 " + q(d, "fifo.ams"); }, 1, "is a pipe", {}},
        {"bones from /dev/zero",
         none,
         [&](auto& d) { return "from-obj --bones " + q(d, "zero.ams") + " " + q(d, "character_edit.obj"); },
         1,
         "is a device",
         {}},
        {"radiosity from a pipe",
         none,
         [&](auto& d) { return "from-obj --radiosity " + q(d, "fifo.wms") + " " + q(d, "character_edit.obj"); },
         1,
         "is a pipe",
         {}},
        {"a library in /proc that claims to be empty",
         [](auto& d) {
             // The OBJ names a /proc file as its material library. The case expects info to
             // succeed with no particular message.
             test::writeBytes(d.file("proc.obj"), "mtllib /proc/self/pagemap\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
         },
         [&](auto& d) { return "info " + q(d, "proc.obj"); },
         0,
         "",
         {}},
        {"a material name holding lines",
         [](auto& d) {
             // A material name holding CR LF and text shaped like OBJ lines. Written out
             // unchecked, it would add a library line and a vertex to the OBJ.
             test::writeWMSFile(d.file("evil.wms"), meshWithNames("Evil\r\nmtllib /etc/passwd\r\nv 9 9 9", "Hip"));
         },
         [&](auto& d) { return "to-obj " + q(d, "evil.wms"); },
         1,
         "material 1",
         {}},
        {"a bone name holding braces on lines of their own",
         [](auto& d) { test::writeWMSFile(d.file("evil.wms"), meshWithNames("Skin", "\r\n}\r\n}")); },
         [&](auto& d) { return "to-ams " + q(d, "evil.wms"); },
         1,
         "bone 1",
         {}},
        {"a material name holding lines, to glTF",
         [](auto& d) {
             // For glTF the refusal is expected to quote the name with its control bytes spelt as
             // \r and \n.
             test::writeWMSFile(d.file("evil.wms"), meshWithNames("Evil\r\nmtllib /etc/passwd\r\nv 9 9 9", "Hip"));
         },
         [&](auto& d) { return "to-gltf " + q(d, "evil.wms"); },
         1,
         "the name of material 1 \"Evil\\r\\nmtllib",
         {}},
        {"a bone name holding a line break, to glTF",
         [](auto& d) { test::writeWMSFile(d.file("evil.wms"), meshWithNames("Skin", "Hip\n")); },
         [&](auto& d) { return "to-gltf --text " + q(d, "evil.wms"); },
         1,
         "the name of bone 1 \"Hip\\n\" holds a line break",
         {}},
        {"a file name holding a line break",
         [](auto& d) { fs::copy_file(d.path() / "character.wms", d.path() / "line\nbreak.wms"); },
         [&](auto& d) { return "to-obj " + q(d, "line\nbreak.wms"); },
         1,
         "mesh name",
         {}},
        {"a percentage beyond Float32 for the coordinates",
         none,
         [&](auto& d) { return "to-obj --scale 1e40 " + q(d, "character.wms"); },
         1,
         "too large",
         {}},
        {"a percentage beyond double",
         none,
         [&](auto& d) { return "from-obj --scale 1e400 " + q(d, "character_edit.obj"); },
         1,
         "too large",
         {}},
        {"a percentage that is not a number",
         none,
         [&](auto& d) { return "to-obj --scale abc " + q(d, "character.wms"); },
         0,
         "warning: the percentage \"abc\" is 0",
         {"character.obj", "character.mtl"}},
        {"bones from a mesh ten times smaller",
         none,
         [&](auto& d) {
             // The expected warning ties the scale percentage to the size ratio between the edited
             // mesh and the bone source. Only character_edit.ams may be written.
             return "from-obj --scale 1000 --bones " + q(d, "character.wms") + " " + q(d, "character_edit.obj");
         },
         0,
         "warning: The edited mesh is 10 times the size of the bone source: check the import percentage (now 1000)",
         {"character_edit.ams"}},
        {"an output name as long as the file system allows",
         [&](auto& d) { fs::copy_file(d.path() / "character.wms", d.path() / (longName + ".wms")); },
         [&](auto& d) { return "to-ams " + quote(d.file(longName + ".wms")); },
         0,
         "",
         {longName + ".ams"}},
        {"an empty bone source",
         none,
         [&](auto& d) { return "from-obj --bones '' " + q(d, "character_edit.obj"); },
         2,
         "--bones",
         {}},
        {"an empty radiosity source",
         none,
         [&](auto& d) { return "from-obj --radiosity '' " + q(d, "character_edit.obj"); },
         2,
         "--radiosity",
         {}},
        {"an empty output",
         none,
         [&](auto& d) { return "from-obj --output '' " + q(d, "character_edit.obj"); },
         2,
         "--output",
         {}},
        {"a blend factor that is not a number",
         none,
         [&](auto& d) { return "edit --src-blend abc " + q(d, "character.ams"); },
         2,
         "not a number",
         {}},
        {"a power that is not a number",
         none,
         [&](auto& d) { return "edit --power 1x " + q(d, "character.ams"); },
         2,
         "not a number",
         {}},
        {"bones from an OBJ file",
         none,
         [&](auto& d) { return "from-obj --bones " + q(d, "character_edit.obj") + " " + q(d, "character_edit.obj"); },
         1,
         "not a game mesh",
         {}},
        {"an --output named as a binary mesh",
         none,
         [&](auto& d) { return "from-obj --output " + q(d, "out.wms") + " " + q(d, "character_edit.obj"); },
         2,
         "names a binary game mesh",
         {}},
        {"an --output named as an OBJ file",
         none,
         [&](auto& d) { return "edit --power 5 --output " + q(d, "out.OBJ") + " " + q(d, "character.ams"); },
         2,
         "names a Wavefront OBJ file",
         {}},
        {"a flag given a value",
         none,
         [&](auto& d) { return "to-gltf --text=no " + q(d, "character.ams"); },
         2,
         "--text: takes no value",
         {}},
        {"a flag given false",
         none,
         [&](auto& d) { return "to-obj --no-backup=false " + q(d, "character.ams"); },
         2,
         "takes no value",
         {}},
        {"two inputs that write the same OBJ pair",
         none,
         [&](auto& d) { return "to-obj --jobs 2 " + q(d, "character.ams") + " " + q(d, "character.wms"); },
         2,
         "would both write",
         {}},
        {"two inputs that write the same glTF file, one spelt through ..",
         [](auto& d) { fs::create_directory(d.path() / "sub"); },
         [&](auto& d) {
             // sub/../character.wms resolves beside character.ams, so both inputs give
             // character.glb. The sub folder must exist for the ".." to resolve.
             return "to-gltf --jobs 2 " + q(d, "character.ams") + " " + quote(d.file("sub/../character.wms"));
         },
         2,
         "would both write",
         {}},
        {"the same mesh given twice",
         none,
         [&](auto& d) { return "to-ams " + q(d, "character.wms") + " " + q(d, "character.wms"); },
         2,
         "would both write",
         {}},
        {"an input that is a loop of links",
         [](auto& d) {
             // Two links that point at each other, so resolving either one fails with a loop
             // error.
             fs::create_symlink("loop2.ams", d.path() / "loop1.ams");
             fs::create_symlink("loop1.ams", d.path() / "loop2.ams");
         },
         [&](auto& d) { return "to-obj " + q(d, "loop1.ams"); },
         1,
         "loop1.ams: is a loop of symbolic links",
         {}},
        {"info of a loop of links",
         [](auto& d) { fs::create_symlink("self.obj", d.path() / "self.obj"); },
         [&](auto& d) { return "info " + q(d, "self.obj"); },
         1,
         "is a loop of symbolic links",
         {}},
        {"a file name that would drive the terminal",
         none,
         [&](auto& d) { return "to-obj " + q(d, "\x1b]0;owned\x07.ams"); },
         1,
         "\\x1B]0;owned\\x07.ams: no such file",
         {}},
        {"standard output that cannot be written",
         none,
         [&](auto& d) { return "info " + q(d, "character.ams") + " >/dev/full"; },
         1,
         "standard output",
         {}},
    };
    // Every case starts from a fresh TempDir, so files written or refused by one case cannot
    // affect the next.
    for (const Case& c : cases) {
        // Failures report the case's description.
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !isRoot()) continue;
        test::TempDir dir;
        prepareFolder(dir);
        // Case-specific setup runs after the common folder exists, so links and copies can refer
        // to the example files.
        c.setUp(dir);
        // Taken after setup, so setup's own files are part of the "before" state.
        auto before = snapshot(dir.path());
        const CliRun r = runCli(c.args(dir), dir, 30);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Prints the whole stderr when the expected piece is missing.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        auto after = snapshot(dir.path());
        // A listed name must exist after the run. It is then dropped from both snapshots, so its
        // content may differ or it may be new.
        for (const std::string& written : c.writes) {
            EXPECT_TRUE(after.count(written)) << written;
            before.erase(written);
            after.erase(written);
        }
        // Everything else, including pipes, links and the folder kind, must be unchanged, and no
        // stray files may appear.
        EXPECT_EQ(after, before);
    }
}

// Looks for any name in the folder starting with ".qmc-". The tests treat such a name as a
// temporary file left by a write.
bool holdsTemporaryFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".qmc-", 0) == 0) return true;
    return false;
}

struct ChildEnd {
    bool signalled;
    // Holds the signal number when signalled is true, and the exit status otherwise.
    int code;  // the signal, or the exit status
};

// Runs to-obj on folder/big.wms in a child, its stderr into errors; with a
// signal, sends it once a temporary file shows that the writing has begun.
ChildEnd convertInChild(const fs::path& folder, int signal, rlim_t fileSizeLimit, uid_t asUser,
                        const std::string& errors) {
    const std::string input = (folder / "big.wms").string();
    // The child sets its limits, redirects and user, then replaces itself with the tool. The
    // parent either signals it or just waits.
    const pid_t child = fork();
    if (child == 0) {
        // Soft and hard file-size limits are both set before exec, so they hold for the tool. The
        // a-file-size-limit case expects a normal exit with status 1 and "File too large".
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Standard output is discarded. Standard error goes to the given file, truncated first, so
        // each case reads only its own run.
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
        dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDERR_FILENO);
        // The group is changed before the user, because once the process is no longer root setgid
        // would be refused. Status 99 marks that failure, and 98 marks a failed exec.
        if (asUser != 0 && (setgid(asUser) != 0 || setuid(asUser) != 0)) _exit(99);
        execl(QMC_CLI_EXE, QMC_CLI_EXE, "to-obj", "--quiet", "--scale", "100", input.c_str(), nullptr);
        _exit(98);
    }
    // Polls every 200 µs. It stops once a temporary file appears, once 60 seconds pass, or once
    // the child has already ended (waitpid with WNOHANG returns nonzero). The signal then lands,
    // if at all, while the output is being written.
    if (signal != 0) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!holdsTemporaryFile(folder) && std::chrono::steady_clock::now() < giveUp &&
               waitpid(child, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(child, signal);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Decodes the wait status: the terminating signal if the child was killed, otherwise its exit
    // code.
    return {WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)};
}

// Each case converts big.wms to OBJ in a folder that already holds an old big.obj and big.mtl. The
// run is then interrupted, limited, blocked or starved of space, and afterwards the folder must
// match its snapshot exactly.
TEST(FileSafetyCli, InterruptedAndFailedWritesLeaveTheOldFilesAndNothingElse) {
    // Used both as the user id and as the group id of the unprivileged converter.
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* what;
        int signal;
        rlim_t fileSizeLimit;
        bool mtlOwnedByAnother;  // in a sticky folder: it cannot be replaced
        bool fullDisk;           // the folder is a file system with room for the input only
        ChildEnd end;
        const char* says;  // on stderr
    };
    // For signal cases the tool is expected to die by that same signal, with nothing required on
    // stderr. 1 << 20 limits each file to 1 MiB.
    const Case cases[] = {
        {"Ctrl-C", SIGINT, RLIM_INFINITY, false, false, {true, SIGINT}, ""},
        {"kill -TERM", SIGTERM, RLIM_INFINITY, false, false, {true, SIGTERM}, ""},
        {"the terminal closed", SIGHUP, RLIM_INFINITY, false, false, {true, SIGHUP}, ""},
        {"a file-size limit", 0, 1 << 20, false, false, {false, 1}, "File too large"},
        {"a library that cannot be replaced", 0, RLIM_INFINITY, true, false, {false, 1}, "big.mtl: cannot replace"},
        {"a full disk", 0, RLIM_INFINITY, false, true, {false, 1}, "no space left on device"},
    };
    // A mesh big enough that its conversion is caught while it writes.
    test::TempDir inputs;
    const std::string bigWms = inputs.file("big.wms");
#if defined(__SANITIZE_ADDRESS__)
    // A smaller mesh under AddressSanitizer, so a run takes a similar time.
    test::writeWMSFile(bigWms, test::generateCharacter({200, 250}));  // everything runs slower there
#else
    test::writeWMSFile(bigWms, test::generateCharacter({400, 500}));
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needs root to chown the OBJ to another user and run as that user.
        if (c.mtlOwnedByAnother && !isRoot()) continue;
        test::TempDir dir;
        // Work happens in a subfolder, so stderr.txt, written to the parent, stays outside the
        // snapshot and outside any mount.
        const fs::path folder = dir.path() / "work";
        fs::create_directory(folder);
        if (c.fullDisk) {
            // Only where this process may mount a small file system of its own.
            const std::string size = "size=" + std::to_string(fs::file_size(bigWms) + (256 << 10));
            // Cases that cannot mount are skipped rather than failed.
            if (!isRoot() || mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0) continue;
        }
        fs::copy_file(bigWms, folder / "big.wms");
        // Old outputs whose content must survive every failed conversion.
        test::writeBytes((folder / "big.obj").string(), "old obj");
        test::writeBytes((folder / "big.mtl").string(), "old mtl");
        uid_t user = 0;
        if (c.mtlOwnedByAnother) {
            // The library belongs to root, the rest to the user who converts.
            fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
            ASSERT_EQ(chown((folder / "big.obj").c_str(), kNobody, kNobody), 0);
            user = kNobody;
        }
        const auto before = snapshot(folder);
        const ChildEnd end = convertInChild(folder, c.signal, c.fileSizeLimit, user, dir.file("stderr.txt"));
        EXPECT_EQ(end.signalled, c.end.signalled);
        EXPECT_EQ(end.code, c.end.code);
        const std::string errors = test::readBytes(dir.file("stderr.txt"));
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        // Equal snapshots mean both old files are intact, no temporary file is left, and no
        // half-written output appeared.
        EXPECT_EQ(snapshot(folder), before);
        // Runs even after failed expectations, because EXPECT does not return early, so the next
        // case gets a plain folder.
        if (c.fullDisk) umount(folder.c_str());
    }
}

// Every command that replaces a mesh keeps what it replaces as NAME.bak
// (both files of a pair), replacing an older backup; --no-backup keeps none.
TEST(FileSafetyCli, EveryReplacedMeshIsKeptAsBackupUnlessTold) {
    // Each case runs once keeping backups and once with --no-backup. Every replaced file must
    // change, and its .bak must hold either the replaced content or the untouched older backup.
    struct Case {
        const char* what;
        // Names are relative because the command runs from inside the folder.
        std::string args;  // the files are in the folder
        std::vector<std::string> replaced;
    };
    const Case cases[] = {
        {"to-obj", "to-obj character.wms", {"character.obj", "character.mtl"}},
        {"to-ams", "to-ams character.wms", {"character.ams"}},
        {"to-wms", "to-wms character.ams", {"character.wms"}},
        {"from-obj", "from-obj character_edit.obj", {"character_edit.ams"}},
        {"from-obj to a chosen name", "from-obj --output chosen.ams character_edit.obj", {"chosen.ams"}},
        {"to-gltf", "to-gltf character.ams", {"character.glb"}},
        {"to-gltf --text", "to-gltf --text character.ams", {"character.gltf", "character.bin"}},
        {"from-gltf", "from-gltf mesh.glb", {"mesh.ams"}},
        {"edit", "edit --power 5 character.ams", {"character.ams"}},
    };
    for (const Case& c : cases)
        for (const bool noBackup : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (noBackup ? " --no-backup" : ""));
            test::TempDir dir;
            prepareFolder(dir);
            // Builds a glb from the example mesh as the input for from-gltf, with no backup so no
            // .bak is added.
            ASSERT_EQ(runCli("to-gltf --quiet --no-backup " + quote(dir.file("character.wms")), dir).status, 0);
            fs::rename(dir.path() / "character.glb", dir.path() / "mesh.glb");
            std::map<std::string, std::string> old;
            // For edit the replaced file is its own input, so it keeps the real mesh rather than
            // placeholder text.
            for (const std::string& name : c.replaced) {
                // The modder's file, unless it is the command's own input (edit).
                if (!c.args.ends_with(" " + name)) test::writeBytes(dir.file(name), "the modder's " + name);
                old[name] = test::readBytes(dir.file(name));
                // A stale backup that the command must overwrite, or with --no-backup leave alone.
                test::writeBytes(dir.file(name + ".bak"), "an older backup");
            }
            std::string args = c.args;
            // Inserts before the first space, right after the command name: "to-obj character.wms"
            // becomes "to-obj --no-backup character.wms".
            if (noBackup) args.insert(args.find(' '), " --no-backup");
            // Run through the shell after cd into the folder, so the relative names resolve there.
            // Each part is quoted on its own.
            const CliRun run = test::runProgram(
                "/bin/sh", "-c " + quote("cd " + quote(dir.path().string()) + " && " + quote(QMC_CLI_EXE) + " " + args),
                dir, 60);
            ASSERT_EQ(run.status, 0) << run.err;
            for (const std::string& name : c.replaced) {
                // The replaced file must hold new content.
                EXPECT_NE(test::readBytes(dir.file(name)), old[name]) << name;
                EXPECT_EQ(test::readBytes(dir.file(name + ".bak")), noBackup ? "an older backup" : old[name]) << name;
            }
            // Neither kind of run may leave a temporary file behind.
            EXPECT_FALSE(holdsTemporaryFile(dir.path()));
        }
}

// A mesh whose material names all start with letter, so that each file of a
// pair shows whose it is.
MeshRecord meshOf(char letter, int rings) {
    // The names run letter then index, so with 'A' they are "A0", "A1" and so on.
    MeshRecord mesh = test::generateCharacter({rings, 6});
    for (std::size_t i = 0; i < mesh.materials.size(); ++i)
        mesh.materials[i].name = std::string(1, letter) + std::to_string(i);
    return mesh;
}

// Starts the tool without waiting. argv[0] must be a path, since posix_spawn does no PATH search.
// Standard output goes to /dev/null, and stderr is inherited.
pid_t start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The strings in args must outlive the spawn, since argv points into them. const_cast only
    // fits the argv type.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The return value is not checked.
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The material names an OBJ file uses, or a library defines.
std::set<std::string> namesAfter(const std::string& text, const std::string& keyword) {
    // Matches the keyword at the start of the text or of a line, followed by one space. The rest
    // of the line up to CR or LF is captured, so "usemtl A0\r\n" yields "A0". A set collapses
    // repeats.
    std::set<std::string> names;
    const std::regex line("(^|\\n)" + keyword + " ([^\\r\\n]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2]);
    return names;
}

// Two programs replacing the same pair at once: the pair left is always one
// program's whole pair, never one's first file with the other's second.
TEST(FileSafetyCli, TwoWritersOfOnePairLeaveAWholePair) {
#if defined(__SANITIZE_ADDRESS__)
    // Each try spawns two processes, so fewer tries keep the run time bearable under
    // AddressSanitizer.
    constexpr int kTries = 60;  // every process starts slowly there
#else
    constexpr int kTries = 250;
#endif
    struct Case {
        const char* what;
        std::vector<std::string> command;
        // Returns a description of the mismatch, or an empty string when the pair belongs to one
        // writer.
        std::function<std::string(const test::TempDir&)> mixed;  // what is wrong with the pair, or ""
    };
    const Case cases[] = {
        {"to-obj",
         {"to-obj"},
         [](const test::TempDir& d) -> std::string {
             // Material names the OBJ uses and those its library defines, each starting with the
             // letter of the mesh it came from.
             const auto used = namesAfter(test::readBytes(d.file("x.obj")), "usemtl");
             const auto made = namesAfter(test::readBytes(d.file("x.mtl")), "newmtl");
             if (used.empty() || made.empty()) return "no materials";
             std::set<char> owners;
             for (const auto* names : {&used, &made})
                 for (const std::string& name : *names) owners.insert(name[0]);
             return owners.size() == 1 ? "" : "the OBJ uses " + *used.begin() + ", its library has " + *made.begin();
         }},
        {"to-gltf --text",
         {"to-gltf", "--text"},
         [](const test::TempDir& d) -> std::string {
             std::smatch length;
             const std::string json = test::readBytes(d.file("x.gltf"));
             // Takes the byteLength of the first object in the buffers array. [^}]* keeps the
             // search inside that object.
             if (!std::regex_search(json, length,
                                    std::regex("\"buffers\"\\s*:\\s*\\[\\s*\\{[^}]*\"byteLength\"\\s*:\\s*([0-9]+)")))
                 return "no byteLength";
             const auto size = fs::file_size(d.path() / "x.bin");
             // The declared length must equal the size of the .bin beside it. The two meshes
             // differ in size, so a .bin from the other writer shows up here.
             return std::stoull(length[1]) == size ? ""
                                                   : "byteLength " + length[1].str() + ", .bin " + std::to_string(size);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        SilentFeedback quiet;
        // x.ams and x.wms hold different meshes, marked 'A' and 'B', of different sizes. Both
        // convert to the same x.obj/x.mtl or x.gltf/x.bin names.
        writeAMS(dir.file("x.ams"), meshOf('A', 4), quiet);
        test::writeWMSFile(dir.file("x.wms"), meshOf('B', 9));
        int mixed = 0;
        std::string first;
        for (int i = 0; i < kTries; ++i) {
            std::vector<pid_t> writers;
            // Both writers are started before either is waited for, so their writes can overlap.
            for (const char* input : {"x.ams", "x.wms"}) {
                std::vector<std::string> args{QMC_CLI_EXE};
                args.insert(args.end(), c.command.begin(), c.command.end());
                args.insert(args.end(), {"--quiet", "--scale", "100", dir.file(input)});
                writers.push_back(start(args));
            }
            for (const pid_t writer : writers) {
                int status = 0;
                waitpid(writer, &status, 0);
                // Each writer must succeed, even when the other replaced the pair first.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            const std::string wrong = c.mixed(dir);
            // Counts every mixed pair but keeps only the first description for the failure
            // message.
            if (!wrong.empty() && mixed++ == 0) first = wrong;
        }
        EXPECT_EQ(mixed, 0) << "first: " << first;
        EXPECT_FALSE(holdsTemporaryFile(dir.path()));
    }
}

// A name may hold any byte; what the tool shows of it spells control bytes
// out, while the file keeps them.
TEST(FileSafetyCli, NamesShownToAPersonSpellControlBytesOut) {
    test::TempDir dir;
    // Names holding ESC, CR and BEL, which a terminal would act on if printed raw.
    test::writeWMSFile(dir.file("evil.wms"), meshWithNames("Red\x1b[8m\rhidden", "Hip\x1b]0;title\x07"));
    const CliRun info = runCli("info " + quote(dir.file("evil.wms")), dir, 30);
    EXPECT_EQ(info.status, 0) << info.err;
    // The info output must not hold a raw ESC byte.
    EXPECT_EQ(info.out.find('\x1b'), std::string::npos) << info.out;
    // Control bytes are expected spelt out, ESC as \x1B in upper-case hex and CR as \r.
    EXPECT_NE(info.out.find("Material 1: Red\\x1B[8m\\rhidden"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Bone 1: Hip\\x1B]0;title\\x07"), std::string::npos) << info.out;
    const CliRun toAms = runCli("to-ams " + quote(dir.file("evil.wms")), dir, 30);
    // The conversion is expected to fail with status 1.
    EXPECT_EQ(toAms.status, 1);
    // Neither stream of the failed conversion may hold a raw ESC or CR, so its messages cannot
    // drive the terminal either.
    for (const std::string& shown : {toAms.out, toAms.err}) {
        EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
        EXPECT_EQ(shown.find('\r'), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace qmc
