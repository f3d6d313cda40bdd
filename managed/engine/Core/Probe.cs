// Start-up check of the managed toolchain: run ahead-of-time compiled code under the embedded
// runtime and report which of its contracts hold. Called once by the native host (main.cpp).
using System;
using System.Linq;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;

namespace QuarnEngine
{
    /// The start-up check of the managed toolchain: the native host runs ahead-of-time compiled
    /// code under the embedded runtime once and reports which of its contracts hold.
    public static class Probe
    {
        /// Failure bits of Run; the host decodes them into its result line.
        public const int PingFailed = 1;
        /// Set when single-precision sums were not computed in single precision.
        public const int FloatRuleFailed = 2;
        /// Set when a function the host executable exports could not be called through the
        /// process's symbol table.
        public const int InternalExportFailed = 4;
        /// Set when System.Core's LINQ or System's regular expressions did not load and run.
        public const int ClassLibrariesFailed = 8;

        // Bound by the host with mono_add_internal_call ("QuarnEngine.Probe::Ping").
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Ping(int value);

        // Exported by the host executable (linked with -rdynamic) and reached through the
        // process's own symbol table, as the game's native plugin functions are.
        [DllImport("__Internal")]
        static extern int quarn_aotprobe_export(int value);

        // Static fields rather than literals, so that no compiler folds the expression at build
        // time: the sum has to be computed by the generated code.
        static float s_Big = 16777216f;
        static float s_One = 1f;

        /// Last float-rule result, for the host's result line.
        public static float FloatRuleResult;

        /// Returns 0 when every check passed, otherwise the failure bits above.
        public static int Run()
        {
            int failures = 0;

            if (Ping(41) != 42)
                failures |= PingFailed;

            // 2^24 + 1 is not representable in single precision: only double intermediates give 1.
            FloatRuleResult = (s_Big + s_One) - s_Big;
            if (FloatRuleResult != 1f)
                failures |= FloatRuleFailed;

            if (quarn_aotprobe_export(7) != 21)
                failures |= InternalExportFailed;

            // System.Core (LINQ, generic code over a value type) and System (Regex) must load and
            // run from their own modules.
            int sum = Enumerable.Range(1, 4).Select(i => i * i).Sum();
            bool matched = new Regex("^q[a-z]+n$").IsMatch("quarn");
            if (sum != 30 || !matched)
                failures |= ClassLibrariesFailed;

            return failures;
        }
    }
}
