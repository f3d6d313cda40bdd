using System;
using System.Collections;
using System.Collections.Generic;

/// The kit's growable array. Its storage and count are public so the draw path can read them in
/// place; Clear keeps the storage so per-frame rebuilds stop allocating once the capacity settles;
/// ToArray shrinks the storage in place and returns the storage itself.
public class UIList<T>
{
    /// The storage: null until the first add, often longer than count; the elements are its first
    /// count slots.
    public T[] items;
    /// The number of elements.
    public int count;

    /// The storage slot at index, checked against the storage's length rather than count; throws
    /// when the list has no storage.
    public T this[int index]
    {
        get { return Storage()[index]; }
        set { Storage()[index] = value; }
    }

    T[] Storage()
    {
        if (items == null)
            throw new IndexOutOfRangeException("the list has no storage");
        return items;
    }

    void Grow()
    {
        int capacity = items == null ? 32 : Math.Max(items.Length * 2, 32);
        T[] grown = new T[capacity];
        if (items != null && count > 0)
            items.CopyTo(grown, 0);
        items = grown;
    }

    /// Appends the item, doubling the storage (32 slots at least) when it is full.
    public void Add(T item)
    {
        if (items == null || count == items.Length)
            Grow();
        items[count++] = item;
    }

    /// Puts the item at index, shifting the later elements up; an index at or past count appends.
    /// A negative index throws before the list changes.
    public void Insert(int index, T item)
    {
        if (index < 0)
            throw new IndexOutOfRangeException("the index is negative: " + index);
        if (items == null || count == items.Length)
            Grow();
        if (index < count)
        {
            for (int i = count; i > index; --i)
                items[i] = items[i - 1];
            items[index] = item;
            ++count;
        }
        else
        {
            Add(item);
        }
    }

    /// True when an element equals the item (by the type's default equality).
    public bool Contains(T item)
    {
        if (items == null)
            return false;
        EqualityComparer<T> eq = EqualityComparer<T>.Default;
        for (int i = 0; i < count; ++i)
            if (eq.Equals(items[i], item))
                return true;
        return false;
    }

    /// Removes the first element equal to the item, shifting the later ones down; false when there
    /// is none.
    public bool Remove(T item)
    {
        if (items == null)
            return false;
        EqualityComparer<T> eq = EqualityComparer<T>.Default;
        for (int i = 0; i < count; ++i)
        {
            if (eq.Equals(items[i], item))
            {
                RemoveFound(i);
                return true;
            }
        }
        return false;
    }

    /// Removes the element at index, shifting the later ones down; nothing when index is at or past
    /// count. A negative index throws before the list changes.
    public void RemoveAt(int index)
    {
        if (index < 0)
            throw new IndexOutOfRangeException("the index is negative: " + index);
        if (items != null && index < count)
            RemoveFound(index);
    }

    // Shifts the later elements down over i; the slot past the new count keeps a copy of the
    // element that was last.
    void RemoveFound(int i)
    {
        --count;
        items[i] = default(T);
        for (int j = i; j < count; ++j)
            items[j] = items[j + 1];
    }

    /// Empties the list, keeping its storage for the next fill.
    public void Clear() { count = 0; }

    /// Empties the list and drops its storage.
    public void ClearAndFree()
    {
        count = 0;
        items = null;
    }

    /// Cuts the storage to count slots; an empty list drops it.
    public void ShrinkToFit()
    {
        if (count <= 0)
        {
            items = null;
        }
        else if (count < items.Length)
        {
            T[] fitted = new T[count];
            Array.Copy(items, fitted, count);
            items = fitted;
        }
    }

    /// Shrinks the storage to count and returns the storage itself (not a copy); an empty list
    /// drops its storage and gives an empty array.
    public T[] ToArray()
    {
        ShrinkToFit();
        return items ?? NoItems;
    }

    static readonly T[] NoItems = new T[0];

    /// Bubble sort: equal elements never swap, so the order is stable.
    public void Sort(Comparison<T> comparison)
    {
        bool swapped = true;
        while (swapped)
        {
            swapped = false;
            for (int i = 1; i < count; ++i)
            {
                if (comparison(items[i - 1], items[i]) > 0)
                {
                    T t = items[i];
                    items[i] = items[i - 1];
                    items[i - 1] = t;
                    swapped = true;
                }
            }
        }
    }

    /// An enumerator over the elements that reads count and storage at each step, so it sees
    /// changes made during the walk.
    public IEnumerator<T> Enumerate() { return new Enumerator(this); }

    // Reads count and storage at every step, so changes during the walk are seen.
    sealed class Enumerator : IEnumerator<T>
    {
        UIList<T> list;
        int position = -1;
        bool ended;
        T current;

        public Enumerator(UIList<T> list) { this.list = list; }

        public T Current { get { return current; } }
        object IEnumerator.Current { get { return current; } }

        public bool MoveNext()
        {
            if (ended)
                return false;
            if (position < 0)
            {
                if (list.items == null)
                {
                    ended = true;
                    return false;
                }
                position = 0;
            }
            else
            {
                ++position;
            }
            if (position < list.count)
            {
                current = list.items[position];
                return true;
            }
            ended = true;
            return false;
        }

        public void Reset() { throw new NotSupportedException(); }

        public void Dispose() { ended = true; }
    }
}
