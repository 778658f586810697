// Saving the shown picture's GIF file into a folder: "save/", or the one
// saveIn() is given.
//
// A save never leaves a half-written picture under the final name: the bytes
// go to a new temporary file inside the folder, which is flushed to the disk
// and then renamed over "<folder>/<title>.gif" in one step. A save that fails
// leaves an earlier file of that name as it was and removes its temporary
// file. The folder is never created here: without it the save fails (the
// viewer makes a --save-dir folder first).
#ifndef ORVANE_PLATFORM_SAVE_H_
#define ORVANE_PLATFORM_SAVE_H_

#include <string>
#include <string_view>

namespace orvane {

// The file-name rules a title is made safe for.
enum class NameRules {
  posix,    // Linux and other POSIX systems
  windows,  // Windows (stricter: adds its forbidden characters and device names)
};

#ifdef _WIN32
inline constexpr NameRules kBuildNameRules = NameRules::windows;
#else
inline constexpr NameRules kBuildNameRules = NameRules::posix;
#endif

// `title` made into one plain file name, "_" standing for each unsafe character.
// Every platform: the slash, the backslash, the control characters (U+0000 to
// U+001F, U+007F, U+0080 to U+009F), the bidirectional formatting characters
// (base/utf8.h, isControlOrBidi) and each byte that starts no valid UTF-8
// sequence become "_", so that a failed save's console line, which holds the
// name, carries none of them; a title that is empty, "." or
// ".." becomes as many "_" (at least one). Windows also: <>:"|?* become "_",
// so do trailing dots and spaces, and a title that Windows would take for a
// device (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, COM¹²³, LPT¹²³,
// in any case, before the first dot and trailing spaces) gets a leading "_".
// Everything else, UTF-8 text included, is kept byte for byte, except that a
// title too long for a file name is cut between two characters so that the
// result and ".gif" after it fit in one name: 255 bytes on POSIX, 255 UTF-16
// units on Windows (a character above U+FFFF takes two); the Windows rules then apply to the cut
// name. A leading "." becomes "_", so that no saved file is hidden. The
// result never names a directory other than the one it is put in.
//
// A title that needs none of this is its own name. One that was changed ends
// in a tag of its own bytes, "_" and the 8 lowercase hex digits of their
// 32-bit FNV-1a hash, after a shorter cut that leaves the tag its room
// ("a/b" -> "a_b_3a8e75c1"), so that titles made alike ("a/b", "a\b", "a_b")
// keep files of their own and a title always finds its own file again. A
// title that already ends that way ("_" and 8 such digits) is tagged too, so
// that it cannot take another title's tagged name.
std::string safeTitle(std::string_view title, NameRules rules = kBuildNameRules);

// dir + "/" + safeTitle(title) + ".gif": where saveIn(dir, ...) puts a picture
// with `title`, and save() ("save/...") without a folder named, unless the
// folder holds a file of another title that answers to that name.
std::string savePath(std::string_view title, std::string_view dir = "save");

// The file-system calls save() makes, so that tests can fail any of them.
// Each returns the system's description of the failure (strerror's text; on
// Windows FormatMessage's, without its final full stop and line break), or an
// empty string on success.
class SaveFiles {
 public:
  virtual ~SaveFiles() = default;

  // Creates a new file in the folder `dir` under a name no other file has
  // (and that no safe title can give), writes `bytes` whole into it, flushes it
  // to the disk and closes it. Sets `*tmp` to its path on success. On failure
  // removes whatever it created.
  virtual std::string writeTemp(const std::string& dir, std::string_view bytes,
                                std::string* tmp) = 0;

  // Renames the file `from` to `to`, replacing a file `to` in one step.
  virtual std::string replace(const std::string& from, const std::string& to) = 0;

  // Removes the file `path`, as far as it can.
  virtual void remove(const std::string& path) = 0;

  // Whether the folder `dir` answers to `name` with a file whose own name is
  // spelt otherwise: on a file system that folds case, "CASE TEST.gif" opens
  // "Case Test.gif". False when no file answers, or when it cannot be told.
  virtual bool heldByAnother(const std::string& dir, const std::string& name) = 0;
};

// The system's own files. Stateless; usable from any thread.
SaveFiles& systemFiles();

// Writes `gif`, unchanged, to savePath(title), relative to the working
// directory, replacing a file of that name. Where the folder folds case and a
// file of another spelling answers to that name (another title's: "Case Test"
// saved, then "CASE TEST"), the title takes its tagged name instead (the
// tag as above), so that two titles never share a file and a title saved
// again replaces its own. Throws std::runtime_error with
// the text savePath(title) + ": " + the system's description of the failure
// (e.g. "save/x.gif: No such file or directory" when there is no folder save/).
void save(std::string_view title, std::string_view gif, SaveFiles& files = systemFiles());

// save() into the folder `dir` in place of save/: the file is
// savePath(title, dir), which also starts a failure's text.
void saveIn(const std::string& dir, std::string_view title, std::string_view gif,
            SaveFiles& files = systemFiles());

}  // namespace orvane

#endif  // ORVANE_PLATFORM_SAVE_H_
