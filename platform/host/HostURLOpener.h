#pragma once

#include <string>
#include <vector>

// Stand-in for the shared application's open-URL request (the operating system opening an address
// in the browser or the store application).
//
// Nothing is opened and no process is ever started: an accepted address is only recorded, in the
// order of the requests, for the process's lifetime, so tests and the headless host can see what a
// device would have opened. Only absolute addresses of the schemes "http", "https" and the store's
// "itms-apps" (scheme compared without regard to ASCII case) with something after "://" are
// accepted; anything else, and any address holding a control character (below 0x20, or 0x7F), is
// refused and not recorded.
//
// Limitations: no syntax check beyond the scheme and the control characters; no notification of
// the application leaving the foreground. Dependencies: the C++ standard library only. Every
// function is safe to call from any thread.

// True when the address was accepted (and recorded).
bool HostOpenURL(const std::string& url);
// Whether HostOpenURL would accept the address.
bool IsHostOpenableURL(const std::string& url);
// The accepted addresses, oldest first.
std::vector<std::string> GetHostOpenedURLs();
// Forgets the recorded addresses (tests).
void ClearHostOpenedURLs();
