/*
 * Maps a pair of exact class and selector text to a function and its type encoding. The table is
 * created on first use and shared by the functions below.
 */
#include "platform/app/HostObjectRuntime.h"

#include <map>
#include <string>
#include <typeindex>
#include <utility>

namespace
{
struct MethodEntry
{
    HostMethodImp imp;
    std::string types;
};

std::map<std::pair<std::type_index, std::string>, MethodEntry>& Methods()
{
    static std::map<std::pair<std::type_index, std::string>, MethodEntry> methods;
    return methods;
}
}

bool HostClassAddMethod(const std::type_info& cls, const char* selector, HostMethodImp imp, const char* types)
{
    auto key = std::make_pair(std::type_index(cls), std::string(selector));
    // emplace leaves an existing entry untouched, so the first method added wins. A null encoding
    // is stored as an empty string.
    return Methods().emplace(key, MethodEntry{imp, types != nullptr ? types : ""}).second;
}

HostMethodImp HostClassGetMethod(const std::type_info& cls, const char* selector)
{
    auto it = Methods().find(std::make_pair(std::type_index(cls), std::string(selector)));
    return it != Methods().end() ? it->second.imp : nullptr;
}

const char* HostClassGetMethodTypes(const std::type_info& cls, const char* selector)
{
    auto it = Methods().find(std::make_pair(std::type_index(cls), std::string(selector)));
    // The pointer stays valid because entries are never erased or changed.
    return it != Methods().end() ? it->second.types.c_str() : nullptr;
}
