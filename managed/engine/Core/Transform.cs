using System.Collections;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Which axes a relative move or turn follows.
    public enum TransformSpace
    {
        /// Along the world's axes.
        WorldAxes = 0,
        /// Along the transform's own (local) axes.
        OwnAxes = 1,
    }

    /// The scripts' view of the engine's transform component: position, rotation and scale in
    /// world and parent space, the hierarchy, and conversions of points and directions between
    /// spaces. Angles are degrees, except the axis-only RotateAround overloads and
    /// RotateAroundLocal, which take radians. The engine makes these objects; scripts never do.
    public class Transform : Component, IEnumerable
    {
        // Degrees to radians: the float nearest π/180 (bits 0x3C8EFA35).
        const float kDegreesToRadians = 0.0174532924f;

        // ---- Positions, rotations, scale --------------------------------------------------------

        /// The position in world space.
        public Vector3 position
        {
            get { Vector3 value; INTERNAL_get_position(out value); return value; }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector3 value);

        /// The position in the parent's space.
        public Vector3 localPosition
        {
            get { Vector3 value; INTERNAL_get_localPosition(out value); return value; }
            set { INTERNAL_set_localPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localPosition(ref Vector3 value);

        /// The world rotation as Euler angles in degrees.
        public Vector3 eulerAngles
        {
            get { return rotation.eulerAngles; }
            set { rotation = Quaternion.FromEulerDegrees(value); }
        }

        /// The local rotation as Euler angles in degrees, each in 0..360.
        public Vector3 localEulerAngles
        {
            get { Vector3 value; INTERNAL_get_localEulerAngles(out value); return value; }
            set { INTERNAL_set_localEulerAngles(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localEulerAngles(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localEulerAngles(ref Vector3 value);

        /// The world direction of the own x axis (as up and forward are of the y and z axes). Setting right or up turns the shortest
        /// way from the world axis; setting forward looks along it with (0, 1, 0) as up.
        public Vector3 right
        {
            get { return rotation * Vector3.right; }
            set { rotation = Quaternion.FromToRotation(Vector3.right, value); }
        }

        /// The world direction of the own y axis; setting it turns the shortest way from the world's y axis.
        public Vector3 up
        {
            get { return rotation * Vector3.up; }
            set { rotation = Quaternion.FromToRotation(Vector3.up, value); }
        }

        /// The world direction of the own z axis; setting it looks along it with (0, 1, 0) as up.
        public Vector3 forward
        {
            get { return rotation * Vector3.forward; }
            set { rotation = Quaternion.LookRotation(value); }
        }

        /// The rotation in world space.
        public Quaternion rotation
        {
            get { Quaternion value; INTERNAL_get_rotation(out value); return value; }
            set { INTERNAL_set_rotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rotation(ref Quaternion value);

        /// The rotation relative to the parent.
        public Quaternion localRotation
        {
            get { Quaternion value; INTERNAL_get_localRotation(out value); return value; }
            set { INTERNAL_set_localRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localRotation(ref Quaternion value);

        /// The scale relative to the parent.
        public Vector3 localScale
        {
            get { Vector3 value; INTERNAL_get_localScale(out value); return value; }
            set { INTERNAL_set_localScale(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localScale(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localScale(ref Vector3 value);

        /// The approximate world scale.
        public Vector3 lossyScale
        {
            get { Vector3 value; INTERNAL_get_lossyScale(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lossyScale(out Vector3 value);

        // ---- Hierarchy --------------------------------------------------------------------------

        /// The parent transform, null at a root. Setting keeps the world position, rotation and scale; null (or a
        /// destroyed transform) makes this a root.
        public extern Transform parent
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The top-most ancestor; this transform at a root.
        public extern Transform root
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The number of children.
        public extern int childCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The number of children.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetChildCount();

        /// Throws QuarnException "Transform child out of bounds" unless 0 &lt;= index &lt; childCount.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetChild(int index);

        /// Every child becomes a root at its former world pose.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DetachChildren();

        /// The transform below this one at a "/"-separated path of child names; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform Find(string name);

        /// The same as Find.
        public Transform FindByName(string name)
        {
            return Find(name);
        }

        /// True when parent is this transform or one of its ancestors.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsChildOf(Transform parent);

        /// False for a new transform; set by every change notification, cleared only by scripts.
        public extern bool hasChanged
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Visits the children in order (foreach (Transform child in transform)).
        public IEnumerator GetEnumerator()
        {
            return new TransformChildEnumerator(this);
        }

        // ---- Matrices ---------------------------------------------------------------------------

        /// The matrix that takes world points into this transform's own space.
        public Matrix4x4 worldToLocalMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_worldToLocalMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);

        /// The matrix that takes own-space points into world space.
        public Matrix4x4 localToWorldMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_localToWorldMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        // ---- Moves ------------------------------------------------------------------------------

        /// Moves by translation along the own axes.
        public void Translate(Vector3 translation)
        {
            Translate(translation, TransformSpace.OwnAxes);
        }

        /// WorldAxes (exactly 0) moves along the world axes, any other value along the own axes.
        public void Translate(Vector3 translation, TransformSpace relativeTo)
        {
            if (relativeTo == TransformSpace.WorldAxes)
                position = position + translation;
            else
                position = position + TransformDirection(translation);
        }

        /// Moves by (x, y, z) along the own axes.
        public void Translate(float x, float y, float z)
        {
            Translate(x, y, z, TransformSpace.OwnAxes);
        }

        /// Translate(new Vector3(x, y, z), relativeTo).
        public void Translate(float x, float y, float z, TransformSpace relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        /// Along another transform's axes; a null or destroyed one means the world axes.
        public void Translate(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo)
                position = position + relativeTo.TransformDirection(translation);
            else
                position = position + translation;
        }

        /// Translate(new Vector3(x, y, z), relativeTo).
        public void Translate(float x, float y, float z, Transform relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        // ---- Turns ------------------------------------------------------------------------------

        /// Turns by the Euler angles in degrees about the own axes.
        public void Rotate(Vector3 eulerAngles)
        {
            Rotate(eulerAngles, TransformSpace.OwnAxes);
        }

        /// OwnAxes (exactly 1) turns about the own axes, any other value about the world axes.
        public void Rotate(Vector3 eulerAngles, TransformSpace relativeTo)
        {
            Quaternion q = Quaternion.FromEulerDegrees(eulerAngles.x, eulerAngles.y, eulerAngles.z);
            if (relativeTo == TransformSpace.OwnAxes)
            {
                localRotation = localRotation * q;
            }
            else
            {
                Quaternion r1 = rotation;
                Quaternion r2 = rotation;
                Quaternion r3 = rotation;
                rotation = r1 * ((Quaternion.Inverse(r2) * q) * r3);
            }
        }

        /// Turns by the three angles in degrees about the own axes.
        public void Rotate(float xAngle, float yAngle, float zAngle)
        {
            Rotate(xAngle, yAngle, zAngle, TransformSpace.OwnAxes);
        }

        /// Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo).
        public void Rotate(float xAngle, float yAngle, float zAngle, TransformSpace relativeTo)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo);
        }

        /// angle degrees about axis.
        public void Rotate(Vector3 axis, float angle)
        {
            Rotate(axis, angle, TransformSpace.OwnAxes);
        }

        /// OwnAxes (exactly 1) takes the axis in own space, any other value in world space.
        public void Rotate(Vector3 axis, float angle, TransformSpace relativeTo)
        {
            if (relativeTo == TransformSpace.OwnAxes)
                axis = TransformDirection(axis);
            RotateAroundInternal(axis, angle * kDegreesToRadians);
        }

        /// Orbits point: angle degrees about the world axis through it.
        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            Vector3 p = position;
            Quaternion q = Quaternion.AngleAxis(angle, axis);
            Vector3 d = q * (p - point);
            position = point + d;
            RotateAroundInternal(axis, angle * kDegreesToRadians);
        }

        /// angle radians about the world axis through the transform's own position.
        public void RotateAroundInternal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundInternal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RotateAroundInternal(Transform self, ref Vector3 axis, float angle);

        /// angle radians about the world axis.
        public void RotateAround(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAround(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);

        /// angle radians about an axis given in the transform's own space.
        public void RotateAroundLocal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);

        /// Turns the z axis towards the target's position with (0, 1, 0) as up; nothing happens for a null or destroyed target.
        public void LookAt(Transform target)
        {
            LookAt(target, Vector3.up);
        }

        /// Nothing happens for a null or destroyed target.
        public void LookAt(Transform target, Vector3 worldUp)
        {
            if (target)
                LookAt(target.position, worldUp);
        }

        /// Turns the z axis towards worldPosition. When up is parallel to the direction the
        /// shortest turn of (0, 0, 1) onto it is taken; a direction not longer than 1e-5 changes
        /// nothing.
        public void LookAt(Vector3 worldPosition, Vector3 worldUp)
        {
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
        }

        /// Turns the z axis towards worldPosition with (0, 1, 0) as up.
        public void LookAt(Vector3 worldPosition)
        {
            Vector3 up = Vector3.up;
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref up);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);

        // ---- Conversions between spaces ---------------------------------------------------------

        /// An own-space direction rotated into world space (no scale).
        public Vector3 TransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_TransformDirection(this, ref direction);
        }

        /// TransformDirection(new Vector3(x, y, z)).
        public Vector3 TransformDirection(float x, float y, float z)
        {
            return TransformDirection(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);

        /// A world direction rotated into the own space (no scale).
        public Vector3 InverseTransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_InverseTransformDirection(this, ref direction);
        }

        /// InverseTransformDirection(new Vector3(x, y, z)).
        public Vector3 InverseTransformDirection(float x, float y, float z)
        {
            return InverseTransformDirection(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);

        /// An own-space point in world space: scale, rotation and translation up the parent chain.
        public Vector3 TransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_TransformPoint(this, ref position);
        }

        /// TransformPoint(new Vector3(x, y, z)).
        public Vector3 TransformPoint(float x, float y, float z)
        {
            return TransformPoint(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position);

        /// A world point in the own space: the inverse of TransformPoint.
        public Vector3 InverseTransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_InverseTransformPoint(this, ref position);
        }

        /// InverseTransformPoint(new Vector3(x, y, z)).
        public Vector3 InverseTransformPoint(float x, float y, float z)
        {
            return InverseTransformPoint(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position);
    }

    /// The children of a transform, in order. The child count is read on every MoveNext, so
    /// children added or removed meanwhile move the end.
    public sealed class TransformChildEnumerator : IEnumerator
    {
        Transform outer;
        int currentIndex = -1;

        internal TransformChildEnumerator(Transform outer)
        {
            this.outer = outer;
        }

        /// GetChild of the current index: throws "Transform child out of bounds" before the first
        /// MoveNext, after Reset and past the end.
        public object Current
        {
            get { return outer.GetChild(currentIndex); }
        }

        /// Steps to the next child; false past the last.
        public bool MoveNext()
        {
            int count = outer.childCount;
            return ++currentIndex < count;
        }

        /// Goes back to before the first child.
        public void Reset()
        {
            currentIndex = -1;
        }
    }
}
