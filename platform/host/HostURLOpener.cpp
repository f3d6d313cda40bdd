/*
 * Checks an address against a short scheme list and records it instead of opening it. The check
 * touches no shared mutable state, so HostOpenURL runs it before locking; the mutex guards
 * recording, copying and clearing.
 */
#include "platform/host/HostURLOpener.h"

#include <mutex>

namespace
{
std::mutex g_OpenerMutex;
std::vector<std::string>* g_Opened = nullptr;

const char* const kAcceptedSchemes[] = {"http", "https", "itms-apps"};

char LowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

bool SchemeIs(const std::string& url, size_t schemeLength, const char* scheme)
{
    size_t i = 0;
    for (; scheme[i] != 0; ++i)
        if (i >= schemeLength || LowerASCII(url[i]) != scheme[i])
            return false;
    return i == schemeLength;
}
}

bool IsHostOpenableURL(const std::string& url)
{
    for (char c : url)
    {
        const unsigned char u = (unsigned char)c;
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    const size_t separator = url.find("://");
    if (separator == std::string::npos || separator + 3 == url.size())
        return false;
    for (const char* scheme : kAcceptedSchemes)
        if (SchemeIs(url, separator, scheme))
            return true;
    return false;
}

bool HostOpenURL(const std::string& url)
{
    if (!IsHostOpenableURL(url))
        return false;
    std::lock_guard<std::mutex> lock(g_OpenerMutex);
    if (g_Opened == nullptr)
        g_Opened = new std::vector<std::string>();
    g_Opened->push_back(url);
    return true;
}

std::vector<std::string> GetHostOpenedURLs()
{
    std::lock_guard<std::mutex> lock(g_OpenerMutex);
    // The copy is made under the lock, so later requests cannot alter it.
    return g_Opened != nullptr ? *g_Opened : std::vector<std::string>();
}

void ClearHostOpenedURLs()
{
    std::lock_guard<std::mutex> lock(g_OpenerMutex);
    if (g_Opened != nullptr)
        g_Opened->clear();
}
