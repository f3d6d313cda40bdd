using QuarnEngine;

// The scene's read-out in the top left corner: the animator parameters the director sets and
// what the beacon's legacy Animation plays.
public class AnimationReadout : MonoBehaviour
{
    public AnimationWalkDirector walker;
    public AnimationBeaconCrossFade beacon;

    void OnGUI()
    {
        GUI.Box(new Rect(12, 12, 360, 92), "");
        GUI.Label(new Rect(24, 18, 340, 26), "Animator blend tree on a skinned figure");
        GUI.Label(new Rect(24, 44, 340, 26), "Speed " + walker.Speed.ToString("F2") + "    Turn " + walker.Turn.ToString("F2"));
        GUI.Label(new Rect(24, 70, 340, 26), "Legacy Animation: " + beacon.Describe());
    }
}
