#pragma once
// Where the outside services keep their files, and the settings that tune them. Every key of
// engine/services is declared here once, so docs/services.md and `Settings::all()` list them together.
//
// Folders:
//   data.dir    – the data folder (analytics log, delivered packs, remote configuration). The host sets it
//                 from --data-dir; empty means the current folder.
//   install.dir – the installed game's folder, against which relative pack sources and the public key
//                 file resolve; empty means the folder of the running program.
#include <filesystem>
#include <string>

namespace engine {

class ServiceConfig {
public:
    // Declares every services setting with its default (idempotent).
    static void defineSettings();

    static void setDataDir(const std::filesystem::path& dir);
    static std::filesystem::path dataDir();
    static void setInstallDir(const std::filesystem::path& dir);
    static std::filesystem::path installDir();

    // A path from a setting: absolute as given, relative ones against `base`.
    static std::filesystem::path resolve(const std::string& path, const std::filesystem::path& base);

private:
    static void defineOnce();
};

// Makes the services that act without being asked, so the host calls it once the engine, settings and
// preference store are set up: notifications that fell due while the game was closed are delivered.
void startServices();

// Drops the user part and the query of an address, so a token in either never reaches a log line.
std::string redactUrl(const std::string& url);

} // namespace engine
