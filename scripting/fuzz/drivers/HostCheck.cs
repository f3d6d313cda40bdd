namespace QuarnFuzz
{
    // Run once by the fuzz host at start: a null dereference in JIT code must come back as a
    // NullReferenceException through the runtime's SIGSEGV handler, not reach the sanitizer's.
    public static class HostCheck
    {
        class Holder
        {
            public int value;
        }

        static Holder nothing;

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
