// A board cell or a direction step: two ints, x (column, 0 left) then y (row, 0 top).
public class BoardCell
{
    public int x;
    public int y;

    public BoardCell(int x, int y)
    {
        this.x = x;
        this.y = y;
    }
}
