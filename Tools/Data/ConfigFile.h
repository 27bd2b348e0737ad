#pragma once
#include <cstddef>
#include <functional>
#include <string>

// Reading and safe rewriting of a configuration file that several processes may change at
// once. A change runs under an exclusive advisory lock (flock) of the file's folder, so no
// two processes lose each other's change; the new text goes to a temporary file of this
// writer's own in the same folder, is flushed to disk and renamed over the old file, so
// the file is always either the old or the new text, never a part of one.
class ConfigFile {
public:
    enum class Read { Done, Missing, Refused };

    // Larger files are refused: no configuration file comes near it.
    static constexpr size_t sizeLimitBytes = 16u * 1024u * 1024u;

    // The file's whole text. Opening never blocks; anything that is not a regular file,
    // a file over the size limit or one that cannot be read is refused with a warning
    // naming it. Missing only when there is no such file.
    static Read read(const std::string& path, std::string& text);

    // Gets the current text (exists is false when there is no file) and fills the new one;
    // returning false leaves the file as it is.
    using Change = std::function<bool(const std::string& current, bool exists, std::string& next)>;

    // True when the change was written; false when it declined, or the file was refused
    // or could not be written (the old file then stays).
    static bool update(const std::string& path, const Change& change);

    // Replaces the file's whole text the same way, without reading it.
    static bool replace(const std::string& path, const std::string& text);
};
