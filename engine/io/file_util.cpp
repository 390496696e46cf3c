/*
 * Reads whole files up to a size limit and replaces files through a temporary one. Both functions
 * report failure by returning false with a reason in err, and the writer removes its temporary
 * file when writing or renaming fails.
 */
#include "engine/io/file_util.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine::io {

namespace fs = std::filesystem;

bool readTextFile(const std::string& path, size_t maxBytes, std::string& out, std::string& err) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        err = "no such file";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        err = "not a regular file";
        return false;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        err = "cannot read its size: " + ec.message();
        return false;
    }
    if (size > maxBytes) {
        // The shift turns bytes into whole MiB: 67108864 >> 20 is 64.
        err = std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes >> 20) +
              " MiB a scene file may have";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    out.assign(size_t(size), '\0');
    in.read(out.data(), std::streamsize(size));
    // The file may have shrunk since its size was taken, so the buffer is cut to the bytes that
    // arrived. A short read is no error; only bad() is.
    out.resize(size_t(in.gcount()));
    if (in.bad()) {
        err = "read failed";
        return false;
    }
    return true;
}

bool writeTextFileAtomic(const std::string& path, const std::string& text, std::string& err) {
    std::error_code ec;
    const fs::path target(path);
    // The error code is not checked here, because a missing folder makes the open below fail with
    // a reason.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // In the same folder as the target, so the rename does not have to cross file systems.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            err = "cannot write " + tmp + ": " + std::strerror(errno);
            return false;
        }
        out.write(text.data(), std::streamsize(text.size()));
        // Pushes buffered bytes out now, so that a full disk shows up before the old file is
        // replaced. The block then closes the stream ahead of the rename.
        out.flush();
        if (!out) {
            err = "writing " + tmp + " failed";
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        // The message is built first, since the remove below overwrites ec.
        err = "cannot replace " + path + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace engine::io
