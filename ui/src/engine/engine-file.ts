// Which files can be added as engines: on this system a regular file with an execute bit, and
// names ending ".exe" as the engine list has always taken them.
import { fileCommands } from '../native/wrappers';

export async function isEngineFile(path: string): Promise<boolean> {
  if (path.toLowerCase().endsWith('.exe')) return true;
  try {
    const stats = await fileCommands.getStats(path);
    return stats.isFile && stats.isExecutable === true;
  } catch {
    return false;
  }
}
