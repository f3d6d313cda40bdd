// The NavMeshAgent's script calls on an agent that is not in the crowd (the test host installs no
// navigation mesh), and the clamping of its avoidance priority.
namespace QuarnEngine.Tests
{
    public class NavMeshAgentTests
    {
        [Test]
        public void CallsOnAnAgentOutsideTheCrowdAreRefusedAndLogged()
        {
            GameObject go = new GameObject("Agent");
            NavMeshAgent agent = null;
            CapturedLog placing = CapturedLog.Of(() => agent = go.AddComponent<NavMeshAgent>());
            Check.True(agent != null, "added");
            Check.Equal(1, placing.Count("Failed to create agent because there is no valid NavMesh"), "placing");

            bool set = true;
            CapturedLog destination = CapturedLog.Of(() => set = agent.SetDestination(new Vector3(1, 0, 1)));
            Check.False(set, "SetDestination returns false");
            Check.True(destination.Only("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."),
                       string.Join("|", destination.Texts));

            float remaining = 0;
            CapturedLog distance = CapturedLog.Of(() => remaining = agent.remainingDistance);
            Check.True(float.IsPositiveInfinity(remaining), "remaining distance is infinite");
            Check.True(distance.Only("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh."),
                       string.Join("|", distance.Texts));

            agent.Stop(true);
            agent.Resume();
            agent.Stop();
            Native.DestroyGameObject(agent);
        }

        [Test]
        public void AvoidancePriorityIsClampedToZeroToNinetyNine()
        {
            GameObject go = new GameObject("Priority");
            NavMeshAgent agent = null;
            CapturedLog.Of(() => agent = go.AddComponent<NavMeshAgent>());
            Check.Equal(50, agent.avoidancePriority, "default");
            agent.avoidancePriority = 120;
            Check.Equal(99, agent.avoidancePriority, "120");
            agent.avoidancePriority = -5;
            Check.Equal(0, agent.avoidancePriority, "-5");
            Native.DestroyGameObject(agent);
        }
    }
}
