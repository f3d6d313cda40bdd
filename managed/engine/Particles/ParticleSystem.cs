using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed handle of a particle system (class ID 198): playback and the alive test, for the
    /// system alone or for its tree of particle systems, and four of its start settings.
    public sealed class ParticleSystem : Component
    {
        /// Whether the system emits new particles.
        public extern bool enableEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The speed new particles start with.
        public extern float startSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The size new particles start with.
        public extern float startSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The share of the world's gravity that pulls the particles.
        public extern float gravityModifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_Play();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_IsAlive();

        /// Play(true): this system and its child systems.
        public void Play()
        {
            Play(true);
        }

        /// With children: this system first, then every child system reached through children that
        /// carry one.
        public void Play(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Play();
                return;
            }
            ParticleSystem[] systems = GetSystemsInHierarchy(this);
            for (int i = 0; i < systems.Length; i++)
                systems[i].Internal_Play();
        }

        /// IsAlive(true): this system or one of its child systems.
        public bool IsAlive()
        {
            return IsAlive(true);
        }

        /// True while the system (or, withChildren, one of its child systems) plays or has live particles.
        public bool IsAlive(bool withChildren)
        {
            if (!withChildren)
                return Internal_IsAlive();
            ParticleSystem[] systems = GetSystemsInHierarchy(this);
            for (int i = 0; i < systems.Length; i++)
                if (systems[i].Internal_IsAlive())
                    return true;
            return false;
        }

        static ParticleSystem[] GetSystemsInHierarchy(ParticleSystem root)
        {
            if (!root)
                return null;
            List<ParticleSystem> list = new List<ParticleSystem>();
            list.Add(root);
            CollectChildSystems(root.transform, list);
            return list.ToArray();
        }

        // A child without a system ends the walk on its branch.
        static void CollectChildSystems(Transform parent, List<ParticleSystem> list)
        {
            IEnumerator children = parent.GetEnumerator();
            try
            {
                while (children.MoveNext())
                {
                    Transform child = (Transform)children.Current;
                    ParticleSystem system = child.gameObject.GetComponent<ParticleSystem>();
                    if (system != null)
                    {
                        list.Add(system);
                        CollectChildSystems(child, list);
                    }
                }
            }
            finally
            {
                IDisposable disposable = children as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
        }
    }
}
