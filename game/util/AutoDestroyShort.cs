// AutoDestroy with a half-second delay.
public class AutoDestroyShort : AutoDestroy
{
    public AutoDestroyShort()
    {
        delay = 0.5f;
    }
}
