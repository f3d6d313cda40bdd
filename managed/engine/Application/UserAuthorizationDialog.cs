namespace QuarnEngine
{
    /// The dialog that answers a pending user-authorization request: the engine puts it on a hidden
    /// game object while a request is pending, and only its GUI runs then. Allow grants the
    /// request, Deny refuses it.
    public sealed class UserAuthorizationDialog : MonoBehaviour
    {
        void OnGUI()
        {
            GUISkin skin = GUI.skin;
            if (skin == null)
                return;
            Rect box = new Rect(Screen.width / 2 - 150, Screen.height / 2 - 60, 300, 120);
            GUI.Box(box, "This application asks for access to your device.", skin.box);
            if (GUI.Button(new Rect(box.x + 20, box.y + 70, 120, 36), "Allow", skin.button))
                Application.ReplyToUserAuthorizationRequest(true);
            if (GUI.Button(new Rect(box.x + 160, box.y + 70, 120, 36), "Deny", skin.button))
                Application.ReplyToUserAuthorizationRequest(false);
        }
    }
}
