// What the toolchain probes share: the default assembly folder and exception descriptions.
#pragma once

#include <mono/metadata/object.h>

#include <filesystem>
#include <string>

namespace quarn_probe
{

// The folder beside bin/ that the build writes assemblies to.
inline std::string DefaultManagedDir()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "managed";
    return (exe.parent_path().parent_path() / "managed").string();
}

// Formats a managed exception for a result line.
inline std::string DescribeException(MonoObject* exception)
{
    MonoObject* inner = nullptr;
    MonoString* text = mono_object_to_string(exception, &inner);
    if (text == nullptr || inner != nullptr)
        return "(exception without description)";
    char* utf8 = mono_string_to_utf8(text);
    std::string result = utf8 != nullptr ? utf8 : "";
    mono_free(utf8);
    return result;
}

} // namespace quarn_probe
