import { apiClient } from '../../shell/session/apiClient';
import { performanceFrom, type SubjectPerformance } from './performanceRules';

/** The quiz performance per subject, weakest first. Fails with the client's error. */
export async function getSubjectPerformance(): Promise<SubjectPerformance> {
  const { data } = await apiClient.get('/stats/subject-performance');
  return performanceFrom(data);
}
