#pragma once
// Opens web addresses with the desktop's opener (xdg-open, or the program named by the setting
// platform.urlLauncher). Only http and https addresses are handed over (Device::isOpenableUrl), and the
// address is passed as one argument to a spawned program: no shell ever sees it, so its characters
// mean nothing but themselves.
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/platform/device.hpp"

namespace engine::desktop {

class DesktopUrlLauncher final : public UrlLauncher {
public:
    ~DesktopUrlLauncher() override;
    bool open(const std::string& url) override;

    // Waits for the openers started so far to finish (tests). Finished ones are collected at each open.
    void waitForChildren();
    static void defineSettings();

private:
    void reap(bool block);
    std::vector<pid_t> children_;
};

} // namespace engine::desktop
