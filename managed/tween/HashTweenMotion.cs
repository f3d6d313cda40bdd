using QuarnEngine;

// Target generators and appliers of the rotate, look, shake and punch kinds.
public partial class HashTween
{
    static Vector3 ShortestWay(Vector3 start, Vector3 end)
    {
        return new Vector3(AngleLerp(start.x, end.x, 1f), AngleLerp(start.y, end.y, 1f), AngleLerp(start.z, end.z, 1f));
    }

    // ---- Rotate kind ----

    void PrepareRotateTo()
    {
        vectorValues = new Vector3[3];
        vectorValues[0] = vectorValues[1] = localSpace ? cachedTransform.localEulerAngles : cachedTransform.eulerAngles;
        if (args.Contains(TweenKeys.rotation))
        {
            object value = args[TweenKeys.rotation];
            if (value != null && value.GetType() == typeof(Transform))
                vectorValues[1] = ((Transform)value).eulerAngles;
            else if (value is Vector3)
                vectorValues[1] = (Vector3)value;
        }
        else
            vectorValues[1] = PerAxis(vectorValues[1], Replace);
        vectorValues[1] = ShortestWay(vectorValues[0], vectorValues[1]);
        SpeedRule(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    void PrepareRotateBy(float unit)
    {
        vectorValues = new Vector3[4];
        vectorValues[0] = vectorValues[1] = vectorValues[3] = cachedTransform.eulerAngles;
        if (args.Contains(TweenKeys.amount))
            vectorValues[1] += (Vector3)args[TweenKeys.amount] * unit;
        else
        {
            Vector3 end = vectorValues[1];
            if (args.Contains(TweenKeys.x)) end.x += (float)args[TweenKeys.x] * unit;
            if (args.Contains(TweenKeys.y)) end.y += (float)args[TweenKeys.y] * unit;
            if (args.Contains(TweenKeys.z)) end.z += (float)args[TweenKeys.z] * unit;
            vectorValues[1] = end;
        }
        SpeedRule(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    void PrepareRotateAdd() { PrepareRotateBy(1f); }
    void PrepareRotateTurns() { PrepareRotateBy(360f); }

    void WriteRotation(Vector3 angles)
    {
        Quaternion rotation = Quaternion.FromEulerDegrees(angles);
        if (localSpace)
            cachedTransform.localRotation = rotation;
        else
            cachedTransform.rotation = rotation;
    }

    void StepRotateTo()
    {
        beforeStep = cachedTransform.eulerAngles;
        vectorValues[2] = Ease(vectorValues[0], vectorValues[1]);
        WriteRotation(fraction == 1f ? vectorValues[1] : vectorValues[2]);
        HandRotationToRigidbody();
    }

    void StepRotateRelative()
    {
        beforeStep = cachedTransform.eulerAngles;
        vectorValues[2] = Ease(vectorValues[0], vectorValues[1]);
        cachedTransform.Rotate(vectorValues[2] - vectorValues[3], moveSpace);
        vectorValues[3] = vectorValues[2];
        HandRotationToRigidbody();
    }

    void HandRotationToRigidbody()
    {
        afterStep = cachedTransform.eulerAngles;
        if (!usesRigidbody)
            return;
        cachedTransform.eulerAngles = beforeStep;
        rigidbody.MoveRotation(Quaternion.FromEulerDegrees(afterStep));
    }

    // ---- Look kind ----

    const string LookTargetError = "A look tween needs a look target.";

    void PrepareLook()
    {
        vectorValues = new Vector3[3];
        vectorValues[0] = cachedTransform.eulerAngles;
        if (args.Contains(TweenKeys.lookTarget))
            TurnToward(cachedTransform, args[TweenKeys.lookTarget], args);
        else
        {
            Debug.LogError(LookTargetError);
            Discard();
        }
        vectorValues[1] = cachedTransform.eulerAngles;
        cachedTransform.eulerAngles = vectorValues[0];
        string axis = args[TweenKeys.axis] as string;
        if (axis != null)
            vectorValues[1] = KeepOneAxis(axis, vectorValues[0], vectorValues[1]);
        vectorValues[1] = ShortestWay(vectorValues[0], vectorValues[1]);
        SpeedRule(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    // Faces a Transform or a point with the table's up vector (or the default); other values turn nothing.
    static void TurnToward(Transform turned, object target, System.Collections.Hashtable table)
    {
        Vector3 up = table.Contains(TweenKeys.up) ? (Vector3)table[TweenKeys.up] : DefaultValues.defaultUp;
        if (target != null && target.GetType() == typeof(Transform))
            turned.LookAt((Transform)target, up);
        else if (target is Vector3)
            turned.LookAt((Vector3)target, up);
    }

    // Only the named axis keeps its new angle; the others keep the saved ones.
    static Vector3 KeepOneAxis(string axis, Vector3 saved, Vector3 turned)
    {
        switch (axis)
        {
            case TweenKeys.x: return new Vector3(turned.x, saved.y, saved.z);
            case TweenKeys.y: return new Vector3(saved.x, turned.y, saved.z);
            case TweenKeys.z: return new Vector3(saved.x, saved.y, turned.z);
            default: return turned;
        }
    }

    void StepLook()
    {
        vectorValues[2] = Ease(vectorValues[0], vectorValues[1]);
        WriteRotation(vectorValues[2]);
    }

    // ---- Shake and punch kinds: start state in entry 0, the amount in entry 1 ----

    void PrepareDisturbance(int length, Vector3 start, int anglesEntry)
    {
        vectorValues = new Vector3[length];
        vectorValues[0] = start;
        if (anglesEntry > 0)
            vectorValues[anglesEntry] = cachedTransform.eulerAngles;
        vectorValues[1] = args.Contains(TweenKeys.amount) ? (Vector3)args[TweenKeys.amount] : PerAxis(Vector3.zero, Replace);
    }

    void PrepareShakePosition() { PrepareDisturbance(4, cachedTransform.position, 3); }
    void PrepareShakeScale() { PrepareDisturbance(3, cachedTransform.localScale, 0); }
    void PrepareShakeRotation() { PrepareDisturbance(3, cachedTransform.eulerAngles, 0); }
    void PreparePunchPosition() { PrepareDisturbance(5, cachedTransform.position, 4); }
    void PreparePunchRotation() { PrepareDisturbance(4, cachedTransform.eulerAngles, 0); }
    void PreparePunchScale() { PrepareDisturbance(3, cachedTransform.localScale, 0); }

    void ShakeOffsets()
    {
        float d = 1f - fraction;
        Vector3 a = vectorValues[1];
        vectorValues[2] = new Vector3(Random.Range(-a.x * d, a.x * d), Random.Range(-a.y * d, a.y * d), Random.Range(-a.z * d, a.z * d));
    }

    static float PunchOffset(float amount, float value, float current)
    {
        if (amount > 0f) return PunchCurve(amount, value);
        if (amount < 0f) return -PunchCurve(Mathf.Abs(amount), value);
        return current;
    }

    void PunchOffsets()
    {
        Vector3 a = vectorValues[1], c = vectorValues[2];
        vectorValues[2] = new Vector3(PunchOffset(a.x, fraction, c.x), PunchOffset(a.y, fraction, c.y), PunchOffset(a.z, fraction, c.z));
    }

    // While a look target turns the object, position changes use the start rotation's axes.
    bool HoldRotation(int anglesEntry, out Vector3 turned)
    {
        turned = Vector3.zero;
        if (!args.Contains(TweenKeys.lookTarget))
            return false;
        turned = cachedTransform.eulerAngles;
        cachedTransform.eulerAngles = vectorValues[anglesEntry];
        return true;
    }

    void StepShakePosition()
    {
        beforeStep = cachedTransform.position;
        Vector3 turned;
        bool held = HoldRotation(3, out turned);
        if (localSpace) cachedTransform.localPosition = vectorValues[0];
        else cachedTransform.position = vectorValues[0];
        ShakeOffsets();
        if (localSpace) cachedTransform.localPosition += vectorValues[2];
        else cachedTransform.position += vectorValues[2];
        if (held)
            cachedTransform.eulerAngles = turned;
        HandPositionToRigidbody();
    }

    void StepShakeScale()
    {
        cachedTransform.localScale = vectorValues[0];
        ShakeOffsets();
        cachedTransform.localScale += vectorValues[2];
    }

    void StepShakeRotation()
    {
        beforeStep = cachedTransform.eulerAngles;
        cachedTransform.eulerAngles = vectorValues[0];
        ShakeOffsets();
        cachedTransform.Rotate(vectorValues[2], moveSpace);
        HandRotationToRigidbody();
    }

    void StepPunchPosition()
    {
        beforeStep = cachedTransform.position;
        Vector3 turned;
        bool held = HoldRotation(4, out turned);
        PunchOffsets();
        cachedTransform.Translate(vectorValues[2] - vectorValues[3], moveSpace);
        vectorValues[3] = vectorValues[2];
        if (held)
            cachedTransform.eulerAngles = turned;
        HandPositionToRigidbody();
    }

    void StepPunchRotation()
    {
        beforeStep = cachedTransform.eulerAngles;
        PunchOffsets();
        cachedTransform.Rotate(vectorValues[2] - vectorValues[3], moveSpace);
        vectorValues[3] = vectorValues[2];
        HandRotationToRigidbody();
    }

    void StepPunchScale()
    {
        PunchOffsets();
        cachedTransform.localScale = vectorValues[0] + vectorValues[2];
    }
}
