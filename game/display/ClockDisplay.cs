using QuarnEngine;

// Hours, minutes and seconds on six number displays, least significant digit first.
public class ClockDisplay : MonoBehaviour
{
    public GameObject[] digitObjects = new GameObject[0];
    public int shownTime = -1;
    public int pendingTime = -1;
    // 0 = NumberDisplay.SetNumber, 1 = NumberDisplay.RollTo.
    public int mode;

    public void SetTime(int t)
    {
        if (t < 0)
            t = 0;
        if (t == shownTime)
            return;
        pendingTime = t;
        int s = t % 60, m = (t / 60) % 60, h = t / 3600;
        string text = string.Concat((s % 10).ToString(), (s / 10).ToString(), (m % 10).ToString(), (m / 10).ToString(),
                                    (h % 10).ToString(), (h / 10).ToString());
        for (int i = 0; i < digitObjects.Length && i < text.Length; ++i)
        {
            NumberDisplay display = digitObjects[i] != null ? digitObjects[i].GetComponent<NumberDisplay>() : null;
            if (display == null)
                continue;
            int digit = text[i] - '0';
            if (mode == 0)
                display.SetNumber(digit);
            else if (mode == 1)
                display.RollTo(digit);
        }
        shownTime = pendingTime;
    }

    public void ClearDigits()
    {
        foreach (GameObject digit in digitObjects)
            if (digit != null)
                GameUtils.DestroyChildren(digit);
    }
}
