using System;
using System.Globalization;
using QuarnEngine;

// Logs the local rotation of a humanoid's left upper arm once its animator has posed it: on
// "Raised", whose clip holds "Left Arm Down-Up" at 0.5 of a 1 rad limit, the arm turns 0.5 rad
// about z; on "Rested", whose clip holds the arm muscles at 0, it stays the identity.
public class HumanoidLog : MonoBehaviour
{
    public string label;
    public Transform arm;

    int frame;

    static string F4(float value)
    {
        return value.ToString("F4", CultureInfo.InvariantCulture);
    }

    void Update()
    {
        ++frame;
    }

    void LateUpdate()
    {
        if (frame != 3)
            return;
        Quaternion q = arm.localRotation;
        bool identity = Math.Abs(q.x) <= 1e-6f && Math.Abs(q.y) <= 1e-6f && Math.Abs(q.z) <= 1e-6f &&
                        Math.Abs(q.w - 1) <= 1e-6f;
        Debug.Log("Humanoid " + label + " LeftUpperArm=(" + F4(q.x) + ", " + F4(q.y) + ", " + F4(q.z) + ", " +
                  F4(q.w) + ") identity=" + identity);
    }
}
