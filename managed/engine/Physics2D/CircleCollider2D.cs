namespace QuarnEngine
{
    // A 2D circle collider (class ID 58).
    public class CircleCollider2D : Collider2D
    {
    }
}
