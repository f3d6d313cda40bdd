using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a navigation agent (class ID 195): it walks its game object over the
    /// level's navigation mesh. Calls on an agent that is not placed on a mesh log an error.
    public sealed class NavMeshAgent : Behaviour
    {
        /// Queues a move to the point snapped onto the mesh; false when no order was queued.
        public bool SetDestination(Vector3 target)
        {
            return INTERNAL_CALL_SetDestination(this, ref target);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_SetDestination(NavMeshAgent self, ref Vector3 target);

        /// The length of the path still ahead; infinity while its end is out of sight.
        public extern float remainingDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// 0 (most important) to 99; values outside are clamped.
        public extern int avoidancePriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Stops the agent until the next destination or Resume; with holdRotation its heading stays.
        public void Stop()
        {
            Internal_Stop(false);
        }

        /// Stops the agent until the next destination or Resume; with holdRotation true its heading
        /// stays as it is.
        public void Stop(bool holdRotation)
        {
            Internal_Stop(holdRotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Stop(bool holdRotation);

        /// Lets a stopped agent walk on along its path.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Resume();
    }
}
