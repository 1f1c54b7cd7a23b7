// One local book file, asked through the application's book commands.
import { bookKey, flipFen, flipMove, moveCodeToIccs } from './book-key';
import { bookMoveOf, type BookMove } from './book-move';

type Row = Record<string, unknown>;
export type QueryPosition = (filePath: string, position: string) => Promise<Row[]>;

export class LocalLibraryService {
  constructor(
    readonly filePath: string,
    // The application's book command (`book_query_position`), handed in by the interface.
    private readonly queryPosition: QueryPosition,
  ) {
    if (!filePath) throw new Error('开局库文件路径不能为空');
  }

  async queryAll(fen: string): Promise<BookMove[]> {
    if (!fen) throw new Error('局面FEN字符串不能为空');
    try {
      const key = bookKey(fen);
      const rows = await this.queryPosition(this.filePath, key);
      if (rows?.length) return rows.map((row, i) => bookMoveOf(row, notationOf(row), i, fen));
      const flippedKey = bookKey(flipFen(fen));
      if (flippedKey === key) return [];
      const flipped = (await this.queryPosition(this.filePath, flippedKey)) ?? [];
      return flipped.map((row, i) => ({ ...bookMoveOf(row, flipMove(notationOf(row)), i, fen), mirrored: true }));
    } catch (error) {
      throw new Error('查询着法时发生错误: ' + ((error as Error)?.message || '未知错误'));
    }
  }
}

const notationOf = (row: Row) => moveCodeToIccs(Number(row.move));
