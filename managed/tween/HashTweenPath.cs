using QuarnEngine;

// The library's one path curve: a uniform Catmull-Rom spline through the supplied points, padded
// with a phantom control point at each end (a closed path borrows its neighbours instead).
public partial class HashTween
{
    const string OnePointPathError = "A path needs at least two points.";

    /// A path move's curve: its padded control points and the point at a fraction of the path.
    public class CurvePath
    {
        /// The padded control points: the path's points with one phantom control point before them and one after.
        public Vector3[] points;

        /// A curve through a copy of the padded control points (as PadControlPoints makes them).
        public CurvePath(Vector3[] padded)
        {
            points = new Vector3[padded.Length];
            System.Array.Copy(padded, points, padded.Length);
        }

        /// The point at fraction t of the path, as EvaluateCurve gives it.
        public Vector3 Evaluate(float t)
        {
            return EvaluateCurve(points, t);
        }
    }

    /// The supplied points with a phantom control point added at each end (a closed path, its first point equal to its last, borrows its neighbours); fewer than two points throw an ArgumentException.
    public static Vector3[] PadControlPoints(Vector3[] supplied)
    {
        int n = supplied.Length;
        if (n < 2)
            throw new System.ArgumentException(OnePointPathError);
        Vector3[] r = new Vector3[n + 2];
        System.Array.Copy(supplied, 0, r, 1, n);
        PadEnds(r);
        return r;
    }

    // Fills the first and last entries of an array whose inner entries are the path's points.
    static void PadEnds(Vector3[] r)
    {
        int last = r.Length - 1;
        r[0] = r[1] + (r[1] - r[2]);
        r[last] = r[last - 1] + (r[last - 1] - r[last - 2]);
        if (r[1] == r[last - 1])
        {
            r[0] = r[last - 2];
            r[last] = r[2];
        }
    }

    /// The point at fraction t (0 to 1) of the curve through a padded path (PadControlPoints). Fractions below 0 clamp to the path's start; above 1 the last segment's cubic goes on. A
    /// padded array of fewer than four points (one supplied point) is refused.
    public static Vector3 EvaluateCurve(Vector3[] r, float t)
    {
        if (r.Length < 4)
            throw new System.ArgumentException(OnePointPathError);
        if (t < 0f)
            t = 0f;
        int sections = r.Length - 3;
        float scaled = t * sections;
        int index = System.Math.Min(Mathf.FloorToInt(scaled), sections - 1);
        float u = scaled - index;
        Vector3 a = r[index], b = r[index + 1], c = r[index + 2], d = r[index + 3];
        Vector3 cubic = ((-a + 3f * b) - 3f * c) + d;
        Vector3 quadratic = ((2f * a - 5f * b) + 4f * c) - d;
        Vector3 linear = -a + c;
        float u3 = (float)((double)u * u * u), u2 = (float)((double)u * u);
        return 0.5f * (cubic * u3 + quadratic * u2 + linear * u + 2f * b);
    }

    /// The length of the curve through the transforms' positions, summed over twenty straight pieces per point; fewer than two points throw an ArgumentException.
    public static float CurveLength(Transform[] path)
    {
        Vector3[] points = new Vector3[path.Length];
        for (int i = 0; i < path.Length; ++i)
            points[i] = path[i].position;
        return CurveLength(points);
    }

    /// The length of the curve through the points, summed over twenty straight pieces per point; fewer than two points throw an ArgumentException.
    public static float CurveLength(Vector3[] path)
    {
        Vector3[] r = PadControlPoints(path);
        Vector3 previous = EvaluateCurve(r, 0f);
        int samples = 20 * path.Length;
        float length = 0f;
        for (int i = 1; i <= samples; ++i)
        {
            float t = (float)i / samples;
            Vector3 current = EvaluateCurve(r, t);
            length += Vector3.Distance(previous, current);
            previous = current;
        }
        return length;
    }

    static Vector3[] PathPoints(object value)
    {
        Vector3[] given = value as Vector3[];
        if (given != null)
            return (Vector3[])given.Clone();
        Transform[] transforms = (Transform[])value;
        Vector3[] points = new Vector3[transforms.Length];
        for (int i = 0; i < transforms.Length; ++i)
            points[i] = transforms[i].position;
        return points;
    }

    void PreparePathMove()
    {
        Vector3[] points = PathPoints(args[TweenKeys.path]);
        // Fewer than two points make no curve: the tween is refused (and does not start).
        if (points.Length < 2)
        {
            Debug.LogError(OnePointPathError);
            Discard();
            return;
        }
        bool leadIn = cachedTransform.position != points[0] &&
                      (!args.Contains(TweenKeys.moveToPath) || (bool)args[TweenKeys.moveToPath]);
        int offset = leadIn ? 2 : 1;
        vectorValues = new Vector3[points.Length + offset + 1];
        if (leadIn)
            vectorValues[1] = cachedTransform.position;
        System.Array.Copy(points, 0, vectorValues, offset, points.Length);
        PadEnds(vectorValues);
        path = new CurvePath(vectorValues);
        float speed;
        if (SpeedGiven(out speed))
            duration = CurveLength(vectorValues) / speed;
    }

    void StepPathMove()
    {
        beforeStep = cachedTransform.position;
        float t = easeFunction(0f, 1f, fraction);
        Vector3 at = path.Evaluate(Mathf.Clamp(t, 0f, 1f));
        // The run's last frame lands on the last point itself, whatever the easing gives at 1
        // (the default stops 2^-10 of the way short of it), as the other kinds end on their targets.
        if (fraction == 1f)
            at = path.points[path.points.Length - 2];
        if (localSpace)
            cachedTransform.localPosition = at;
        else
            cachedTransform.position = at;
        if (args.Contains(TweenKeys.orientToPath) && (bool)args[TweenKeys.orientToPath])
        {
            float ahead = args.Contains(TweenKeys.lookAhead) ? (float)args[TweenKeys.lookAhead] : DefaultValues.pathLookAhead;
            float t2 = easeFunction(0f, 1f, Mathf.Min(1f, fraction + ahead));
            args[TweenKeys.lookTarget] = path.Evaluate(Mathf.Clamp(t2, 0f, 1f));
        }
        HandPositionToRigidbody();
    }
}
