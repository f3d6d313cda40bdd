// quarn-aotprobe: proves the managed toolchain end to end. It registers the ahead-of-time compiled
// modules linked into this executable, starts the embedded runtime in full-AOT mode, binds one
// internal call and runs QuarnEngine.Probe.Run, which calls back into native code (an internal call
// and a DllImport("__Internal") export) and checks the float rule and the class libraries.
//
//   quarn-aotprobe [--jit] [--managed DIR]
//     --jit          run the same checks JIT-compiled (as test hosts do): no module registration,
//                    the float rule passed to the JIT through mono_jit_parse_options
//     --managed DIR  folder holding QuarnEngine.dll (default: ../managed beside bin/)
//
// Prints one result line; exits 0 only when every check passed.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/aotprobe/ProbeSupport.h"
#include "QuarnAotModules.h"
#include "scripting/ScriptingThreads.h"

namespace
{

int g_PingCalls = 0;
int g_ExportCalls = 0;

// Internal call "QuarnEngine.Probe::Ping".
int Probe_Ping(int value)
{
    ++g_PingCalls;
    return value + 1;
}


} // namespace

// Reached from managed code through DllImport("__Internal"): it must be in the dynamic symbol
// table, which the -rdynamic link gives.
extern "C" __attribute__((visibility("default"))) int quarn_aotprobe_export(int value)
{
    ++g_ExportCalls;
    return value * 3;
}

int main(int argc, char** argv)
{
    bool jit = false;
    std::string managedDir = quarn_probe::DefaultManagedDir();
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--jit") == 0)
            jit = true;
        else if (std::strcmp(argv[i], "--managed") == 0 && i + 1 < argc)
            managedDir = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: %s [--jit] [--managed DIR]\n", argv[0]);
            return 2;
        }
    }

    // The engine's thread-suspend policy, as every host that starts the runtime runs it.
    SelectScriptingThreadSuspendPolicy();
    if (jit)
    {
        // The JIT's default evaluates float expressions in single precision; the engine needs
        // double intermediates. This must come before mono_jit_init.
        char optimize[] = "-O=-float32";
        char* options[] = {optimize};
        mono_jit_parse_options(1, options);
    }
    else
    {
        // Every module must be registered before the runtime starts; in full-AOT mode an assembly
        // without a registered module cannot load at all.
        for (const QuarnAotModule& module : kQuarnAotModules)
            mono_aot_register_module(static_cast<void**>(*module.info));
        mono_jit_set_aot_mode(MONO_AOT_MODE_FULL);
    }

    mono_set_assemblies_path(managedDir.c_str());
    mono_config_parse(nullptr);
    MonoDomain* domain = mono_jit_init("quarn-aotprobe");
    if (domain == nullptr)
    {
        std::printf("aotprobe: FAILED (runtime did not start)\n");
        return 1;
    }

    mono_add_internal_call("QuarnEngine.Probe::Ping", reinterpret_cast<const void*>(&Probe_Ping));

    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssemblyName* name = mono_assembly_name_new("QuarnEngine");
    MonoAssembly* assembly = mono_assembly_load(name, nullptr, &status);
    mono_assembly_name_free(name);
    if (assembly == nullptr)
    {
        std::printf("aotprobe: FAILED (QuarnEngine not found in %s)\n", managedDir.c_str());
        return 1;
    }
    MonoImage* image = mono_assembly_get_image(assembly);
    MonoClass* probe = mono_class_from_name(image, "QuarnEngine", "Probe");
    MonoMethod* run = probe != nullptr ? mono_class_get_method_from_name(probe, "Run", 0) : nullptr;
    MonoClassField* floatField = probe != nullptr ? mono_class_get_field_from_name(probe, "FloatRuleResult") : nullptr;
    if (run == nullptr || floatField == nullptr)
    {
        std::printf("aotprobe: FAILED (QuarnEngine.Probe.Run not found)\n");
        return 1;
    }

    MonoObject* exception = nullptr;
    MonoObject* boxed = mono_runtime_invoke(run, nullptr, nullptr, &exception);
    if (exception != nullptr || boxed == nullptr)
    {
        std::printf("aotprobe: FAILED (managed exception: %s)\n",
                    exception != nullptr ? quarn_probe::DescribeException(exception).c_str() : "no result");
        return 1;
    }
    // Value-type results come back boxed.
    const int failures = *static_cast<int*>(mono_object_unbox(boxed));
    float floatResult = 0.0f;
    mono_field_static_get_value(mono_class_vtable(domain, probe), floatField, &floatResult);

    // Bits as declared in Probe.cs.
    const bool pingOk = (failures & 1) == 0 && g_PingCalls == 1;
    const bool floatOk = (failures & 2) == 0;
    const bool exportOk = (failures & 4) == 0 && g_ExportCalls == 1;
    const bool librariesOk = (failures & 8) == 0;
    const bool ok = pingOk && floatOk && exportOk && librariesOk;

    std::printf("aotprobe: %s (%s, %zu modules; internal call %s; __Internal export %s; "
                "class libraries %s; (16777216f + 1f) - 16777216f = %g)\n",
                ok ? "ok" : "FAILED", jit ? "JIT" : "full AOT",
                jit ? size_t{0} : sizeof(kQuarnAotModules) / sizeof(kQuarnAotModules[0]),
                pingOk ? "ok" : "failed", exportOk ? "ok" : "failed",
                librariesOk ? "ok" : "failed", static_cast<double>(floatResult));

    mono_jit_cleanup(domain);
    return ok ? 0 : 1;
}
