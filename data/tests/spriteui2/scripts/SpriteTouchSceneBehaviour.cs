using QuarnEngine;

// The sprite kit's controls under scripted touches. An orthographic UI camera of size 2 (16
// pixels per unit on the 64 x 64 screen) looks at the world square -2..2; every control is an
// item with a box collider, and the handlers log what the controls report (their events and the
// messages they send to this object), one tag per control.
// Screen points (origin top left) of the controls' centres:
// - Group: a radio group of three toggle buttons at (8, 8), (24, 8), (40, 8), the first on.
// - Toggle: a toggle button that flips at the press, at (56, 8), on at the start.
// - States: a three-state toggle at (8, 24), in state 0 at the start.
// - Drag: a drag mover 1 x 1 at (24, 24), at z 1.
// - DropDown: a drop-down of three entries whose open button is at (56, 24); its entries, half a
//   unit high, lie below it at (56, 36), (56, 44) and (56, 52) while open.
// - Field: a text field 2 x 1 at (16, 56), of 30 characters at most; (48, 56) is empty.
public class SpriteTouchSceneBehaviour : MonoBehaviour
{
    SkUIDragMover mover;
    Vector3 loggedMoverPosition;
    SkUITextInput field;
    string loggedField = "";

    static string Flags(GameObject[] objects)
    {
        string text = "";
        foreach (GameObject o in objects)
            text += o.activeSelf ? "1" : "0";
        return text;
    }

    static string Place(Vector3 v)
    {
        return "(" + v.x.ToString("F3") + ", " + v.y.ToString("F3") + ", " + v.z.ToString("F3") + ")";
    }

    // An inactive object with an item over a box collider of the given size; the caller activates
    // it once its controls are set up, so that they link to the item when enabled.
    static SkUIItem Item(string name, Transform parent, Vector3 position, Vector2 size)
    {
        GameObject owner = new GameObject(name);
        owner.SetActive(false);
        if (parent != null)
            owner.transform.parent = parent;
        owner.transform.localPosition = position;
        BoxCollider box = owner.AddComponent<BoxCollider>();
        box.size = new Vector3(size.x, size.y, 0.2f);
        return owner.AddComponent<SkUIItem>();
    }

    static GameObject Child(string name, Transform parent)
    {
        GameObject child = new GameObject(name);
        child.transform.parent = parent;
        child.transform.localPosition = Vector3.zero;
        return child;
    }

    void MakeGroup()
    {
        SkUIToggleButton[] buttons = new SkUIToggleButton[3];
        for (int i = 0; i < 3; i++)
        {
            SkUIItem item = Item("group button " + i, null, new Vector3(-1.5f + i, 1.5f, 0f), new Vector2(1f, 1f));
            SkUIToggleButton button = item.gameObject.AddComponent<SkUIToggleButton>();
            button.sourceItem = item;
            button.offStateObject = Child("off", item.transform);
            button.onStateObject = Child("on", item.transform);
            item.gameObject.SetActive(true);
            buttons[i] = button;
        }
        SkUIToggleButtonGroup group = new GameObject("group").AddComponent<SkUIToggleButtonGroup>();
        group.buttons = buttons;
        group.messageTarget = gameObject;
        group.selectionChangedMessage = "GroupMessage";
        group.OnSelectionChanged += delegate(SkUIToggleButtonGroup g)
        {
            string on = "";
            foreach (SkUIToggleButton b in g.buttons)
                on += b.IsChecked && b.onStateObject.activeSelf ? "1" : "0";
            Debug.Log("Group selection " + g.ChosenIndex + " on " + on);
        };
    }

    void MakePressToggle()
    {
        SkUIItem item = Item("press toggle", null, new Vector3(1.5f, 1.5f, 0f), new Vector2(1f, 1f));
        // Linked before the toggle, so each log line of the item comes after the toggle's own work.
        item.OnPressStart += delegate { Debug.Log("Toggle pressed"); };
        item.OnTap += delegate { Debug.Log("Toggle tapped"); };
        SkUIToggleButton toggle = item.gameObject.AddComponent<SkUIToggleButton>();
        toggle.sourceItem = item;
        toggle.toggleOnPress = true;
        toggle.MessageTarget = gameObject;
        toggle.toggledMessage = "ToggleMessage";
        toggle.offStateObject = Child("off", item.transform);
        toggle.onStateObject = Child("on", item.transform);
        toggle.OnFlipped += delegate(SkUIToggleButton b)
        {
            Debug.Log("Toggle flipped " + (b.IsChecked ? "on" : "off") + " shows " + Flags(new GameObject[] { b.offStateObject, b.onStateObject }));
        };
        item.gameObject.SetActive(true);
    }

    void MakeThreeStates()
    {
        SkUIItem item = Item("three states", null, new Vector3(-1.5f, 0.5f, 0f), new Vector2(1f, 1f));
        SkUIMultiStateToggleButton states = item.gameObject.AddComponent<SkUIMultiStateToggleButton>();
        states.sourceItem = item;
        states.MessageTarget = gameObject;
        states.stateChangedMessage = "StatesMessage";
        states.stateObjects = new GameObject[] { Child("state 0", item.transform), Child("state 1", item.transform), Child("state 2", item.transform) };
        states.OnStateChanged += delegate(SkUIMultiStateToggleButton b)
        {
            Debug.Log("States state " + b.CurrentState + " shows " + Flags(b.stateObjects));
        };
        item.gameObject.SetActive(true);
    }

    void MakeDragMover()
    {
        SkUIItem item = Item("drag mover", null, new Vector3(-0.5f, 0.5f, 1f), new Vector2(1f, 1f));
        mover = item.gameObject.AddComponent<SkUIDragMover>();
        mover.sourceItem = item;
        item.gameObject.SetActive(true);
        item.OnPressStart += delegate { Debug.Log("Drag pressed, offset " + Place(mover.grabOffset)); };
        item.OnTouchLift += delegate { Debug.Log("Drag lifted at " + Place(mover.transform.position) + ", dragging " + mover.isDragging); };
        loggedMoverPosition = mover.transform.position;
    }

    void MakeDropDown()
    {
        GameObject owner = new GameObject("drop-down");
        owner.SetActive(false);
        owner.transform.position = new Vector3(1.5f, 0.5f, 0f);
        SkUIItem openButton = Item("open button", owner.transform, Vector3.zero, new Vector2(1f, 1f));
        openButton.gameObject.SetActive(true);
        SkUIItem templateItem = Item("entry template", owner.transform, Vector3.zero, new Vector2(1f, 0.5f));
        SkUIDropDownItem template = templateItem.gameObject.AddComponent<SkUIDropDownItem>();
        template.sourceItem = templateItem;
        template.itemHeight = 0.5f;
        templateItem.gameObject.SetActive(true);
        SkUIDropDownList list = owner.AddComponent<SkUIDropDownList>();
        list.openButton = openButton;
        list.itemTemplate = template;
        list.initialEntries = new string[] { "zero", "one", "two" };
        list.headerHeight = 0.75f;
        owner.SetActive(true);
        list.MessageTarget = gameObject;
        list.selectionChangedMessage = "DropDownMessage";
        list.OnSelectionChanged += delegate
        {
            int shown = 0;
            foreach (SkUIDropDownItem entry in list.itemObjects)
                if (entry.gameObject.activeSelf)
                    shown++;
            Debug.Log("DropDown chosen " + list.ChosenIndex + ", open " + list.IsOpen + ", entries shown " + shown);
        };
        openButton.OnPressStart += delegate
        {
            string shown = "";
            foreach (SkUIDropDownItem entry in list.itemObjects)
                shown += " " + entry.EntryIndex + "@" + entry.transform.position.y.ToString("F2") + (entry.gameObject.activeSelf ? "" : " hidden");
            Debug.Log("DropDown pressed, open " + list.IsOpen + ", entries" + shown);
        };
        Debug.Log("DropDown ready, chosen " + list.ChosenIndex + ", open " + list.IsOpen + ", entries " + list.itemObjects.Count);
    }

    void MakeTextField()
    {
        SkUIItem item = Item("text field", null, new Vector3(-1f, -1.5f, 0f), new Vector2(2f, 1f));
        field = item.gameObject.AddComponent<SkUITextInput>();
        field.sourceItem = item;
        field.idleStateObject = Child("idle", item.transform);
        field.focusedStateObject = Child("focused", item.transform);
        field.placeholderText = "name";
        field.OnEdited = delegate { Debug.Log("Field edited"); };
        field.MessageTarget = gameObject;
        field.editedMessage = "FieldMessage";
        item.gameObject.SetActive(true);
    }

    // The controls' messages, sent to this object.
    void GroupMessage(SkUIToggleButtonGroup group)
    {
        Debug.Log("Group message " + group.ChosenIndex);
    }

    void ToggleMessage(SkUIToggleButton toggle)
    {
        Debug.Log("Toggle message " + (toggle.IsChecked ? "on" : "off"));
    }

    void StatesMessage(SkUIMultiStateToggleButton states)
    {
        Debug.Log("States message " + states.CurrentState);
    }

    void DropDownMessage(SkUIDropDownList list)
    {
        Debug.Log("DropDown message " + list.ChosenIndex);
    }

    void FieldMessage(SkUITextInput input)
    {
        Debug.Log("Field message");
    }

    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 2f;
        camera.transform.position = new Vector3(0f, 0f, -10f);
        camera.gameObject.AddComponent<SkUICamera>();
        // The manager exists before the text field starts, so the field hears presses elsewhere.
        SkUIInputManager.Instance.enabled = true;

        MakeGroup();
        MakePressToggle();
        MakeThreeStates();
        MakeDragMover();
        MakeDropDown();
        MakeTextField();
    }

    void LateUpdate()
    {
        if (mover != null && mover.transform.position != loggedMoverPosition)
        {
            loggedMoverPosition = mover.transform.position;
            Debug.Log("Drag at " + Place(loggedMoverPosition));
        }
        if (field != null)
        {
            string state = "focus " + field.HasFocus + ", idle shown " + field.idleStateObject.activeSelf + ", placeholder " + field.placeholderShown +
                           ", content " + field.Content.Length + " \"" + field.Content + "\"";
            if (state != loggedField)
            {
                loggedField = state;
                Debug.Log("Field " + state);
            }
        }
    }
}
