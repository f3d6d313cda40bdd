namespace QuarnEngine
{
    // Connects the class library's console output to the engine log; called once at start.
    internal class LogWriterInstaller
    {
        public static void Init()
        {
            QuarnLogWriter.Init();
        }
    }
}
