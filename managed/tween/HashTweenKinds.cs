using System.Collections;
using QuarnEngine;

// Target generators (run once when a tween starts) and appliers (run every frame) of the value,
// move and scale kinds.
public partial class HashTween
{
    // The table's speed when it is above 0; a speed of 0 or less would make the run endless or
    // over at once, so the tween keeps its duration.
    bool SpeedGiven(out float speed)
    {
        speed = args.Contains(TweenKeys.speed) ? (float)args[TweenKeys.speed] : 0f;
        return speed > 0f;
    }

    void SpeedRule(float distance)
    {
        float speed;
        if (SpeedGiven(out speed))
            duration = Mathf.Abs(distance) / speed;
    }

    // ---- Value kind: eases a plain value and hands it back under the current-value key ----

    void PrepareFloatValue()
    {
        floatValues = new float[3];
        floatValues[0] = (float)args[TweenKeys.from];
        floatValues[1] = (float)args[TweenKeys.to];
        SpeedRule(floatValues[0] - floatValues[1]);
    }

    void PrepareVector2Value()
    {
        pairValues = new Vector2[3];
        pairValues[0] = (Vector2)args[TweenKeys.from];
        pairValues[1] = (Vector2)args[TweenKeys.to];
        Vector3 a = new Vector3(pairValues[0].x, pairValues[0].y, 0f), b = new Vector3(pairValues[1].x, pairValues[1].y, 0f);
        SpeedRule(Vector3.Distance(a, b));
    }

    void PrepareVector3Value()
    {
        vectorValues = new Vector3[3];
        vectorValues[0] = (Vector3)args[TweenKeys.from];
        vectorValues[1] = (Vector3)args[TweenKeys.to];
        SpeedRule(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    void PrepareColorValue()
    {
        colorTable = new Color[1, 3];
        colorTable[0, 0] = (Color)args[TweenKeys.from];
        colorTable[0, 1] = (Color)args[TweenKeys.to];
    }

    void PrepareRectValue()
    {
        rectValues = new Rect[3];
        rectValues[0] = (Rect)args[TweenKeys.from];
        rectValues[1] = (Rect)args[TweenKeys.to];
    }

    void StepFloatValue()
    {
        floatValues[2] = easeFunction(floatValues[0], floatValues[1], fraction);
        args[TweenKeys.currentValue] = fraction == 1f ? floatValues[1] : floatValues[2];
    }

    void StepVector2Value()
    {
        Vector2 s = pairValues[0], e = pairValues[1];
        pairValues[2] = new Vector2(easeFunction(s.x, e.x, fraction), easeFunction(s.y, e.y, fraction));
        args[TweenKeys.currentValue] = fraction == 1f ? e : pairValues[2];
    }

    void StepVector3Value()
    {
        vectorValues[2] = Ease(vectorValues[0], vectorValues[1]);
        args[TweenKeys.currentValue] = fraction == 1f ? vectorValues[1] : vectorValues[2];
    }

    void StepColorValue()
    {
        Color s = colorTable[0, 0], e = colorTable[0, 1];
        colorTable[0, 2] = new Color(easeFunction(s.r, e.r, fraction), easeFunction(s.g, e.g, fraction),
                                     easeFunction(s.b, e.b, fraction), easeFunction(s.a, e.a, fraction));
        args[TweenKeys.currentValue] = fraction == 1f ? e : colorTable[0, 2];
    }

    void StepRectValue()
    {
        Rect s = rectValues[0], e = rectValues[1];
        rectValues[2] = new Rect(easeFunction(s.x, e.x, fraction), easeFunction(s.y, e.y, fraction),
                                 easeFunction(s.width, e.width, fraction), easeFunction(s.height, e.height, fraction));
        args[TweenKeys.currentValue] = fraction == 1f ? e : rectValues[2];
    }

    Vector3 Ease(Vector3 start, Vector3 end)
    {
        return new Vector3(easeFunction(start.x, end.x, fraction), easeFunction(start.y, end.y, fraction),
                           easeFunction(start.z, end.z, fraction));
    }

    // The x, y and z keys present in the table replace (or, with combine, change) the axes of value.
    Vector3 PerAxis(Vector3 value, System.Func<float, float, float> combine)
    {
        if (args.Contains(TweenKeys.x)) value.x = combine(value.x, (float)args[TweenKeys.x]);
        if (args.Contains(TweenKeys.y)) value.y = combine(value.y, (float)args[TweenKeys.y]);
        if (args.Contains(TweenKeys.z)) value.z = combine(value.z, (float)args[TweenKeys.z]);
        return value;
    }

    static float Replace(float current, float given) { return given; }
    static float Add(float current, float given) { return current + given; }
    static float Multiply(float current, float given) { return current * given; }

    // ---- Move kind ----

    void PrepareMoveTo()
    {
        vectorValues = new Vector3[3];
        vectorValues[0] = vectorValues[1] = localSpace ? cachedTransform.localPosition : cachedTransform.position;
        if (args.Contains(TweenKeys.position))
        {
            object value = args[TweenKeys.position];
            if (value != null && value.GetType() == typeof(Transform))
                vectorValues[1] = ((Transform)value).position;
            else if (value is Vector3)
                vectorValues[1] = (Vector3)value;
        }
        else
            vectorValues[1] = PerAxis(vectorValues[1], Replace);
        if (args.Contains(TweenKeys.orientToPath) && (bool)args[TweenKeys.orientToPath])
            args[TweenKeys.lookTarget] = vectorValues[1];
        SpeedRule(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    void PrepareMoveRelative()
    {
        vectorValues = new Vector3[5];
        vectorValues[4] = cachedTransform.eulerAngles;
        vectorValues[0] = vectorValues[1] = vectorValues[3] = cachedTransform.position;
        if (args.Contains(TweenKeys.amount))
            vectorValues[1] = vectorValues[0] + (Vector3)args[TweenKeys.amount];
        else
            vectorValues[1] = PerAxis(vectorValues[1], Add);
        if (args.Contains(TweenKeys.orientToPath) && (bool)args[TweenKeys.orientToPath])
            args[TweenKeys.lookTarget] = vectorValues[1];
        SpeedRule(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    void StepMoveTo()
    {
        beforeStep = cachedTransform.position;
        vectorValues[2] = Ease(vectorValues[0], vectorValues[1]);
        Vector3 written = fraction == 1f ? vectorValues[1] : vectorValues[2];
        if (localSpace)
            cachedTransform.localPosition = written;
        else
            cachedTransform.position = written;
        HandPositionToRigidbody();
    }

    void StepMoveRelative()
    {
        beforeStep = cachedTransform.position;
        bool holdRotation = args.Contains(TweenKeys.lookTarget);
        Vector3 turned = Vector3.zero;
        if (holdRotation)
        {
            turned = cachedTransform.eulerAngles;
            cachedTransform.eulerAngles = vectorValues[4];
        }
        vectorValues[2] = Ease(vectorValues[0], vectorValues[1]);
        cachedTransform.Translate(vectorValues[2] - vectorValues[3], moveSpace);
        vectorValues[3] = vectorValues[2];
        if (holdRotation)
            cachedTransform.eulerAngles = turned;
        HandPositionToRigidbody();
    }

    // An object with a rigid body gets its new position through the physics system: the transform
    // goes back and the rigid body moves.
    void HandPositionToRigidbody()
    {
        afterStep = cachedTransform.position;
        if (!usesRigidbody)
            return;
        cachedTransform.position = beforeStep;
        rigidbody.MovePosition(afterStep);
    }

    // ---- Scale kind ----

    void PrepareScale(System.Func<float, float, float> combine)
    {
        vectorValues = new Vector3[3];
        vectorValues[0] = vectorValues[1] = cachedTransform.localScale;
        string wholeKey = combine == (System.Func<float, float, float>)Replace ? TweenKeys.scale : TweenKeys.amount;
        if (args.Contains(wholeKey))
        {
            object value = args[wholeKey];
            Vector3 given = vectorValues[1];
            bool known = true;
            if (value != null && value.GetType() == typeof(Transform))
                given = ((Transform)value).localScale;
            else if (value is Vector3)
                given = (Vector3)value;
            else
                known = false;
            if (known)
                vectorValues[1] = new Vector3(combine(vectorValues[1].x, given.x), combine(vectorValues[1].y, given.y),
                                              combine(vectorValues[1].z, given.z));
        }
        else
            vectorValues[1] = PerAxis(vectorValues[1], combine);
        SpeedRule(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    void PrepareScaleTo() { PrepareScale(Replace); }
    void PrepareScaleMultiply() { PrepareScale(Multiply); }
    void PrepareScaleAdd() { PrepareScale(Add); }

    void StepScale()
    {
        vectorValues[2] = Ease(vectorValues[0], vectorValues[1]);
        cachedTransform.localScale = fraction == 1f ? vectorValues[1] : vectorValues[2];
    }
}
