using System.Collections;

namespace QuarnEngine
{
    // The object stack the immediate-mode GUI keeps for its nested state.
    internal class GUIObjectStack : Stack
    {
        public GUIObjectStack()
        {
        }
    }
}
