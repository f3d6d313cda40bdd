namespace QuarnFuzz
{
    // Run once by the fuzz host at start: a null dereference in JIT code must come back as a
    // NullReferenceException through the runtime's SIGSEGV handler, not reach the sanitizer's.
    public static class HostCheck
    {
        // Never assigned on purpose: the check reads a field through a null reference.
#pragma warning disable 649
        class Holder
        {
            public int value;
        }

        static Holder nothing;
#pragma warning restore 649

        public static bool NullReferenceIsCaught()
        {
            try
            {
                return nothing.value == 1;
            }
            catch (System.NullReferenceException)
            {
                return true;
            }
        }
    }
}
