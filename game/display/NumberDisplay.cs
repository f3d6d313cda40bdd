using QuarnEngine;

// A non-negative integer as a row of digit sprites (digit d uses the sprite named spritePrefix + d),
// one object per digit made from digitPrefab. Besides the static display it rolls digit strips from
// one number to another like a mechanical counter (RollTo), or spins them without end (rollMode 0).
public class NumberDisplay : DigitDisplayBase
{
    public const int MaxDigits = 50;
    public const int MaxColumns = 20;
    public static readonly Vector3 HiddenPosition = new Vector3(9999f, 9999f, 9999f);

    public string spritePrefix = "";
    public GameObject digitPrefab;
    public GameObject[] slots = new GameObject[MaxDigits];
    public SkPlainSprite[] slotSprites = new SkPlainSprite[MaxDigits];
    public int[] digits = new int[MaxDigits];
    public int spacing = 50;
    public int rowHeight = 100;
    public int shownNumber = -1;
    public int targetNumber = -1;
    // 0 left-aligned, 1 centred, 2 right-aligned.
    public int alignment;

    public int[,] rollDigits = new int[3, MaxColumns];
    public GameObject[,] rollCells = new GameObject[3, MaxColumns];
    public SkPlainSprite[,] rollSprites = new SkPlainSprite[3, MaxColumns];
    public bool[] columnActive = new bool[MaxDigits];
    public float[] columnSpeed = new float[MaxDigits];
    public bool animating;
    public int columnCount;
    public int targetDigitCount;
    // 0 spin; 1 roll with odometer turns; any other value plain roll.
    public int rollMode = 2;
    public bool countingUp;
    public float spinSpeed = 1f;
    public float frameStep;
    public float rollDuration = 1f;

    Transform own;

    void Awake()
    {
        own = transform;
    }

    protected override void FrameHook()
    {
        AdvanceRoll();
    }

    static int CountDigits(int n)
    {
        int count = 0;
        for (; n != 0; n /= 10)
            count++;
        return count;
    }

    string SpriteName(int digit)
    {
        return spritePrefix + digit;
    }

    Transform Own()
    {
        if (own == null)
            own = transform;
        return own;
    }

    public void SetNumber(int n)
    {
        if (n == shownNumber)
            return;
        HideAll();
        if (n < 0)
            return;
        shownNumber = n;
        int count = CountDigits(n);
        int rest = n;
        for (int i = count - 1; i >= 0; --i)
        {
            digits[i] = rest % 10;
            rest /= 10;
        }
        if (n == 0)
        {
            GetSlot(0).transform.localPosition = Vector3.zero;
            slotSprites[0].SetSpriteByName(SpriteName(0));
            return;
        }

        float step = spacing * Layout.unitsPerPixel;
        switch (alignment)
        {
            case 0:
            case 1:
            {
                float x = 0f;
                if (alignment == 1)
                    x = count % 2 == 1 ? -(count / 2) * step : -((count / 2) - 0.5f) * step;
                for (int j = 0; j < count; ++j, x += step)
                    PlaceDigit(j, x);
                break;
            }
            case 2:
            {
                float x = 0f;
                for (int j = count - 1; j >= 0; --j, x -= step)
                    PlaceDigit(j, x);
                break;
            }
        }
    }

    void PlaceDigit(int j, float x)
    {
        GetSlot(j).transform.localPosition = new Vector3(x, 0f, 0f);
        slotSprites[j].SetSpriteByName(SpriteName(digits[j]));
    }

    public void HideAll()
    {
        foreach (GameObject slot in slots)
            if (slot != null)
                slot.transform.position = HiddenPosition;
        foreach (GameObject cell in rollCells)
            if (cell != null)
                cell.transform.position = HiddenPosition;
    }

    GameObject NewDigit(out SkPlainSprite sprite)
    {
        GameObject digit = (GameObject)Object.Instantiate(digitPrefab);
        digit.transform.parent = Own();
        digit.transform.position = HiddenPosition;
        sprite = digit.GetComponent<SkPlainSprite>();
        return digit;
    }

    public GameObject GetSlot(int i)
    {
        if (slots[i] == null)
            slots[i] = NewDigit(out slotSprites[i]);
        return slots[i];
    }

    public GameObject GetCell(int row, int column)
    {
        if (rollCells[row, column] == null)
            rollCells[row, column] = NewDigit(out rollSprites[row, column]);
        SetCellVisible(row, column, true);
        return rollCells[row, column];
    }

    void SetCellVisible(int row, int column, bool visible)
    {
        GameObject cell = rollCells[row, column];
        if (cell == null)
            return;
        Renderer renderer = cell.GetComponent<Renderer>();
        if (renderer != null && renderer.enabled != visible)
            renderer.enabled = visible;
    }

    void SetCellDigit(int row, int column, int digit)
    {
        rollDigits[row, column] = digit;
        rollSprites[row, column].SetSpriteByName(SpriteName(digit));
    }

    static void SetLocalY(GameObject cell, float y)
    {
        Vector3 p = cell.transform.localPosition;
        cell.transform.localPosition = new Vector3(p.x, y, p.z);
    }

    public void RollTo(int n)
    {
        int old = shownNumber;
        if (old < 0)
        {
            SetNumber(n);
            return;
        }
        if (n < 0)
            n = 0;
        if (n == old)
            return;
        HideAll();
        targetNumber = n;
        System.Array.Clear(rollDigits, 0, rollDigits.Length);

        int oldCount = CountDigits(old);
        int newCount = CountDigits(n);
        columnCount = Mathf.Min(Mathf.Max(oldCount, newCount), MaxColumns);
        targetDigitCount = newCount;
        float R = rowHeight * Layout.unitsPerPixel;
        float step = spacing * Layout.unitsPerPixel;

        int t = old;
        for (int c = columnCount - 1; c >= 0; --c)
        {
            rollDigits[0, c] = t % 10;
            t /= 10;
        }
        int leading = columnCount - oldCount;
        for (int c = leading; c < columnCount; ++c)
            PlaceCell(0, c, c * step, 0f, rollDigits[0, c]);
        for (int c = 0; c < leading; ++c)
        {
            PlaceCell(0, c, c * step, 0f, rollDigits[0, c]);
            SetCellVisible(0, c, false);
        }

        countingUp = old <= n;
        t = n;
        for (int c = columnCount - 1; c >= 0; --c)
        {
            int s = countingUp ? (t % 10) - rollDigits[0, c] : rollDigits[0, c] - (t % 10);
            if (s < 0)
                s += 10;
            digits[c] = s;
            t /= 10;
        }
        if (rollMode == 1)
        {
            int k = 0;
            bool moving = false;
            for (int c = 0; c < columnCount; ++c)
            {
                if (moving)
                {
                    k++;
                    digits[c] += 10 * k;
                }
                if (digits[c] != 0)
                    moving = true;
            }
        }
        for (int c = 0; c < columnCount; ++c)
            if (digits[c] > 0)
                columnSpeed[c] = digits[c] * R / rollDuration * 2f;

        for (int c = 0; c < columnCount; ++c)
            for (int r = 1; r < 3; ++r)
            {
                int digit;
                float y;
                if (countingUp)
                {
                    y = r * R;
                    digit = (rollDigits[r - 1, c] + 1) % 10;
                }
                else
                {
                    y = -r * R;
                    digit = rollDigits[r - 1, c] - 1;
                    if (digit < 0)
                        digit += 10;
                }
                PlaceCell(r, c, c * step, y, digit);
            }

        animating = true;
        for (int c = 0; c < columnActive.Length; ++c)
            columnActive[c] = false;
        columnActive[columnCount - 1] = true;
        shownNumber = n;
    }

    void PlaceCell(int row, int column, float x, float y, int digit)
    {
        GetCell(row, column).transform.localPosition = new Vector3(x, y, 0f);
        SetCellDigit(row, column, digit);
    }

    public void AdvanceRoll()
    {
        AdvanceRoll(Time.deltaTime);
    }

    // One frame of a running roll, the frame lasting frameTime seconds.
    public void AdvanceRoll(float frameTime)
    {
        if (!animating)
            return;
        if (rollMode == 0)
        {
            if (!countingUp)
                return;
            for (int c = 0; c < columnCount; ++c)
            {
                frameStep = frameTime * spinSpeed;
                if (columnActive[c])
                    for (int r = 0; r < 3; ++r)
                        SpinStep(r, c, frameStep);
            }
            return;
        }

        int direction = countingUp ? -1 : 1;
        bool moved = false;
        for (int c = 0; c < columnCount; ++c)
        {
            if (digits[c] <= 0)
                continue;
            moved = true;
            frameStep = frameTime * columnSpeed[c];
            for (int r = 0; r < 3; ++r)
                RollStep(r, c, frameStep, direction);
        }
        if (moved)
            return;
        if (!countingUp)
        {
            shownNumber = -1;
            SetNumber(targetNumber);
        }
        animating = false;
    }

    // The cell, created when missing; an existing cell keeps its visibility.
    GameObject CellOrNew(int row, int column)
    {
        return rollCells[row, column] != null ? rollCells[row, column] : GetCell(row, column);
    }

    public void RollStep(int r, int c, float f, int dir)
    {
        GameObject cell = CellOrNew(r, c);
        float R = rowHeight * Layout.unitsPerPixel;
        float y = cell.transform.localPosition.y + dir * f;
        SetLocalY(cell, y);
        if ((dir == -1 && y <= -R) || (dir == 1 && y >= R))
        {
            SetCellVisible(r, c, true);
            digits[c]--;
            columnSpeed[c] = columnSpeed[c] * digits[c] / (digits[c] + 1);
            SetLocalY(cell, dir * R);
            RotateColumn(c, -dir);
        }
        if (dir == 1)
        {
            GameObject now = rollCells[r, c];
            bool targetLacksColumn = c < columnCount - targetDigitCount;
            if (now != null && now.transform.localPosition.y > 0f && targetLacksColumn && digits[c] <= 1 && r < 2 &&
                !(targetNumber == 0 && c == 0))
                SetCellVisible(r + 1, c, false);
        }
    }

    public void SpinStep(int r, int c, float f)
    {
        GameObject cell = CellOrNew(r, c);
        float R = rowHeight * Layout.unitsPerPixel;
        float y = cell.transform.localPosition.y - f;
        SetLocalY(cell, y);
        if (-R / 2f < y && y <= 0f)
        {
            if (rollDigits[r, c] == 9 && c - 1 >= 0 && !columnActive[c - 1])
                columnActive[c - 1] = true;
        }
        else if (y <= -R)
        {
            SetLocalY(cell, -R);
            RotateColumn(c, 1);
            if (c != columnCount - 1)
                columnActive[c] = false;
        }
    }

    public void RotateColumn(int c, int d)
    {
        CellOrNew(0, c);
        CellOrNew(1, c);
        GameObject cell0 = rollCells[0, c];
        SkPlainSprite sprite0 = rollSprites[0, c];
        int digit0 = rollDigits[0, c];
        for (int r = 0; r < 2; ++r)
        {
            rollCells[r, c] = rollCells[r + 1, c];
            rollSprites[r, c] = rollSprites[r + 1, c];
            rollDigits[r, c] = rollDigits[r + 1, c];
        }
        rollCells[2, c] = cell0;
        rollSprites[2, c] = sprite0;
        rollDigits[2, c] = digit0;
        CellOrNew(2, c);

        int digit = (rollDigits[1, c] + d) % 10;
        if (digit < 0)
            digit += 10;
        SetCellDigit(2, c, digit);

        float R = rowHeight * Layout.unitsPerPixel;
        Vector3 p = rollCells[2, c].transform.localPosition;
        rollCells[2, c].transform.localPosition = new Vector3(p.x, 2f * d * R, p.z);
        if (rollCells[1, c] != null)
            rollCells[1, c].transform.localPosition = new Vector3(p.x, d * R, p.z);
        if (rollCells[0, c] != null)
            rollCells[0, c].transform.localPosition = new Vector3(p.x, 0f, p.z);
    }
}
