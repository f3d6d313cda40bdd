namespace QuarnEngine
{
    /// A terrain's height-field collider (class ID 154); ray casts onto a terrain answer with it.
    public class TerrainCollider : Collider
    {
    }
}
