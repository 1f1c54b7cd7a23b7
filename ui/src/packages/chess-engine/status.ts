export enum EngineStatus {
  IDLE = 'IDLE',
  SEARCHING = 'SEARCHING',
  PONDERING = 'PONDERING',
  STOPPING = 'STOPPING',
  ERROR = 'ERROR',
}
